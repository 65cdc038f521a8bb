#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/mainwindow/UnitMain.h"
#include "app/settings/Settings.h"
#include "platform/system/ScreenSaverInhibitor.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QCheckBox>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <csignal>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// What a desktop's screen saver service answers, recording every call.
class StandInScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Returns a copy under the lock, because the slots run on the service thread while tests read
    // from the main thread.
    QStringList calls()
    {
        const QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    void forget()
    {
        const QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString&)
    {
        const QMutexLocker lock(&m_mutex);
        // The pre-increment makes the first cookie 41.
        m_calls << QStringLiteral("Inhibit %1 -> %2").arg(application).arg(++m_lastCookie);
        return m_lastCookie;
    }
    void UnInhibit(uint cookie)
    {
        const QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("UnInhibit %1").arg(cookie);
    }

private:
    QMutex m_mutex;
    QStringList m_calls;
    // Survives forget, so cookies keep counting across tests: 41..43 in the first inhibitor test
    // and 44 onwards in the fixture test.
    uint m_lastCookie = 40;
};

// A session bus of this test run only, with the stand-in service on it. It
// answers on a thread of its own, so that a caller blocked on the bus on the
// test's thread still gets its answer. The process's own session bus is this
// one: it is set up before anything asks for the session bus.
class PrivateSessionBus : public testing::Environment
{
public:
    void SetUp() override
    {
        daemon = std::make_unique<QProcess>();
        daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        // A failure here ends SetUp, and with it every test that needs the bus.
        ASSERT_TRUE(daemon->waitForStarted(5000)) << "dbus-daemon is needed";
        ASSERT_TRUE(daemon->waitForReadyRead(5000));
        // With --print-address=1 the daemon writes its address as the first line on stdout.
        address = QString::fromUtf8(daemon->readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        serviceThread = std::make_unique<QThread>();
        serviceThread->start();
        standIn = std::make_unique<StandInScreenSaver>();
        // Moved before it is registered, so the very first incoming call is already delivered on
        // the service thread.
        standIn->moveToThread(serviceThread.get());
        // Opens a named connection of its own, so the service is a separate peer on the bus from
        // the default session connection used by the code under test.
        QDBusConnection service =
            QDBusConnection::connectToBus(address, QStringLiteral("stand-in service"));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                           standIn.get(), QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }
    void TearDown() override
    {
        // The connection goes first so that no call arrives while the thread stops, and the object
        // is destroyed only after its thread has finished.
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in service"));
        serviceThread->quit();
        serviceThread->wait();
        standIn.reset();
        daemon->terminate();
        daemon->waitForFinished(5000);
    }

    std::unique_ptr<QProcess> daemon;
    QString address;
    std::unique_ptr<QThread> serviceThread;
    std::unique_ptr<StandInScreenSaver> standIn;
};

PrivateSessionBus* bus = nullptr;
// Registered by a namespace-scope initializer, so the environment exists before the tests run.
// gtest owns it, and bus is a non-owning pointer to it.
const testing::Environment* const kRegistered =
    testing::AddGlobalTestEnvironment(bus = new PrivateSessionBus);

// Waits up to five seconds for the stand-in to have seen `expected`.
testing::AssertionResult sawCalls(const QStringList& expected)
{
    (void)QTest::qWaitFor([&] { return bus->standIn->calls() == expected; }, 5000);
    // The poll's result is ignored and the record is read again, so a failure can show what was
    // actually seen.
    const QStringList seen = bus->standIn->calls();
    if (seen == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "saw: " << seen.join(u", ").toStdString();
}

class ScreenSaver : public ProgramTest
{
protected:
    static QString held(int cookie)
    {
        // Each Inhibit is expected to carry the running application's name.
        return QStringLiteral("Inhibit %1 -> %2")
            .arg(QCoreApplication::applicationName())
            .arg(cookie);
    }
    static QString released(int cookie) { return QStringLiteral("UnInhibit %1").arg(cookie); }

    // Each fixture test starts with an empty record, the cursor at a fixed place, fading turned
    // off and one gray picture added to the list.
    ScreenSaver()
    {
        bus->standIn->forget();
        QCursor::setPos(100, 100);
        program.settings->CheckBoxFade->setChecked(false);
        applySettings();
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::gray);
        image.save(dir.file(QStringLiteral("a.png")), "PNG");
        main.AddFileInfo(dir.file(QStringLiteral("a.png")));
    }
};

} // namespace

TEST(ScreenSaverInhibitor, InhibitsReleasesAndReleasesWhenDestroyed)
{
    bus->standIn->forget();
    {
        platform::ScreenSaverInhibitor inhibitor(QStringLiteral("App"), QStringLiteral("why"));
        inhibitor.setInhibited(true);
        inhibitor.setInhibited(true); // once is enough
        // Two requests to inhibit give a single Inhibit call.
        ASSERT_TRUE(sawCalls({"Inhibit App -> 41"}));
        inhibitor.setInhibited(false);
        ASSERT_TRUE(sawCalls({"Inhibit App -> 41", "UnInhibit 41"}));
        inhibitor.setInhibited(true);
        inhibitor.setInhibited(false); // before the answer: released once it comes
        ASSERT_TRUE(
            sawCalls({"Inhibit App -> 41", "UnInhibit 41", "Inhibit App -> 42", "UnInhibit 42"}));
        // Left inhibited, so leaving the block must release cookie 43 through the destructor.
        inhibitor.setInhibited(true);
    }
    EXPECT_TRUE(sawCalls({"Inhibit App -> 41", "UnInhibit 41", "Inhibit App -> 42", "UnInhibit 42",
                          "Inhibit App -> 43", "UnInhibit 43"}));
}

TEST(ScreenSaverInhibitor, NoServiceOrNoBusIsSilent)
{
    QProcess emptyBus; // a session bus without the service
    emptyBus.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    ASSERT_TRUE(emptyBus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(emptyBus.readLine().trimmed());

    // Static, so the capture-less lambda, which has to convert to a QtMessageHandler function
    // pointer, can reach it.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    // Runs two cases: a bus that lacks the service, and a connection name that was never opened.
    for (const QDBusConnection& connection :
         {QDBusConnection::connectToBus(address, QStringLiteral("empty bus")),
          QDBusConnection(QStringLiteral("no bus at all"))}) {
        platform::ScreenSaverInhibitor inhibitor(connection, QStringLiteral("App"),
                                                 QStringLiteral("x"));
        inhibitor.setInhibited(true);
        QTest::qWait(100); // the bus's answer (an error) comes back
        inhibitor.setInhibited(false);
        inhibitor.setInhibited(true);
    }
    qInstallMessageHandler(previous);
    QDBusConnection::disconnectFromBus(QStringLiteral("empty bus"));
    emptyBus.terminate();
    emptyBus.waitForFinished(5000);
    // Any Qt message logged during either case fails the test.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(ScreenSaver, HeldWhileTheViewerIsShownAndNotBlanked)
{
    main.ToolButtonPlaySlideshow->click();
    // 44 follows the cookies 41..43 used in the first inhibitor test.
    ASSERT_TRUE(sawCalls({held(44)}));
    main.ToolButtonBlank->click();
    ASSERT_TRUE(sawCalls({held(44), released(44)}));
    main.ToolButtonBlank->click();
    ASSERT_TRUE(sawCalls({held(44), released(44), held(45)}));
    QTest::keyClick(main.slideshow().slideshowViewer(), Qt::Key_Escape);
    ASSERT_TRUE(sawCalls({held(44), released(44), held(45), released(45)}));

    main.ToolButtonBlank->click(); // blanked before the next start: never held
    main.ToolButtonPlaySlideshow->click();
    main.ToolButtonBlank->click();
    ASSERT_TRUE(sawCalls({held(44), released(44), held(45), released(45), held(46)}));
    // The program ends with the show on screen (the windows go as at its end).
    program.settings.reset();
    program.progress.reset();
    program.main.reset();
    // Destroying the program's windows releases 46 even though the show was still on screen.
    EXPECT_TRUE(sawCalls({held(44), released(44), held(45), released(45), held(46), released(46)}));
}

TEST(ScreenSaverProgram, SigtermReleasesTheInhibition)
{
    bus->standIn->forget();
    FreshDataHome home;
    testsupport::TempDir dir;
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString picture = dir.file(QStringLiteral("a.png"));
    image.save(picture, "PNG");

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    program.setProcessEnvironment(env); // the test's platform, displays and bus
    // -autostartslideshow starts the show at once, so the child process inhibits without any
    // input.
    program.start(QStringLiteral(VISTRELLO_PROGRAM),
                  {picture, QStringLiteral("-autostartslideshow")});
    ASSERT_TRUE(program.waitForStarted(10000));
    (void)QTest::qWaitFor([] { return !bus->standIn->calls().isEmpty(); }, 15000);
    // The only call expected is the child's Inhibit.
    ASSERT_EQ(bus->standIn->calls().size(), 1) << "the show started and held the screen saver";
    // The cookie is the last space-separated word of "Inhibit name -> N".
    const QString cookie = bus->standIn->calls().front().section(u' ', -1);

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    // The second recorded call must release the same cookie.
    EXPECT_EQ(bus->standIn->calls().value(1), QStringLiteral("UnInhibit ") + cookie);
}

#include "ScreenSaverTest.moc"
