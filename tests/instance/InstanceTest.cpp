#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "app/startup/CommandLine.h"
#include "app/startup/SingleInstance.h"
#include "imagelist/ImageListFile.h"
#include "imagelist/ImageListModel.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// A session bus of this test run only; the process's own session bus is
// this one, set up before anything asks for the session bus.
class PrivateSessionBus : public testing::Environment
{
public:
    void SetUp() override
    {
        daemon = std::make_unique<QProcess>();
        daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon->waitForStarted(5000)) << "dbus-daemon is needed";
        ASSERT_TRUE(daemon->waitForReadyRead(5000));
        qputenv("DBUS_SESSION_BUS_ADDRESS", daemon->readLine().trimmed());
    }
    void TearDown() override
    {
        daemon->terminate();
        daemon->waitForFinished(5000);
    }
    std::unique_ptr<QProcess> daemon;
};

const testing::Environment* const kRegistered =
    testing::AddGlobalTestEnvironment(new PrivateSessionBus);

bool nameOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QLatin1String(app::kInstanceService));
}

QStringList fileNames(const app::TFormMain& main)
{
    QStringList names;
    for (const auto& e : main.listModel()->entries())
        names << e.data->FileName;
    return names;
}

// The program started in `folder` with `arguments`, on this test's bus and
// per-user folder; returns once it has ended (or 30 s passed), with the
// events of this process delivered meanwhile.
struct Start
{
    Start(const QString& folder, const QStringList& arguments)
    {
        process.setWorkingDirectory(folder);
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start(QStringLiteral(VISTRELLO_PROGRAM), arguments);
    }
    bool ended(int ms = 30000)
    {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    }
    QProcess process;
};

} // namespace

// The running program here is this test's window, with the program's name
// claimed as the program claims it at its start.
class OneProgram : public ProgramTest
{
protected:
    std::unique_ptr<app::RunningInstance> instance =
        app::RunningInstance::claim(QDBusConnection::sessionBus());

    OneProgram()
    {
        if (instance)
            instance->setReceiver([this](const QStringList& arguments) {
                main.TakeHandedOverCommandLine(arguments);
            });
        main.TimerSplashTimer();
        main.show();
    }
};

TEST_F(OneProgram, ALaterStartHandsItsPicturesAndListsOverAndEnds)
{
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(nameOwned());
    EXPECT_EQ(app::RunningInstance::claim(QDBusConnection::sessionBus()), nullptr)
        << "the name has one owner";

    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("sub"))));
    const QString a = picture(QStringLiteral("a.png"));
    const QString b = picture(QStringLiteral("sub/b.png"), Qt::green);
    const QString c = picture(QStringLiteral("c.png"), Qt::blue);
    const QString list = dir.file(QStringLiteral("sub/list.txt"));
    imagelist::writeImageListFile(list, {c});

    // Names relative to the later start's folder, which is not this one's.
    main.showMinimized();
    Start later(dir.file(QStringLiteral("sub")),
                {QStringLiteral("../a.png"), QStringLiteral("b.png"), QStringLiteral("list.txt"),
                 QStringLiteral("missing.png")});
    ASSERT_TRUE(later.ended());
    EXPECT_EQ(later.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.process.exitCode(), 0) << later.process.readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.listModel()->count() == 3; }, 5000));
    EXPECT_EQ(fileNames(main), (QStringList{a, b, c}));
    EXPECT_FALSE(main.isMinimized()) << "the window comes to the front";
    EXPECT_EQ(main.slideshow().slideshowViewer(), nullptr) << "no show without the switch";
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();

    // The windowless options never hand over.
    Start help(dir.path(), {QStringLiteral("--help"), a});
    ASSERT_TRUE(help.ended());
    EXPECT_EQ(help.process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(help.process.readAllStandardOutput()), app::HelpText());
    QTest::qWait(200);
    EXPECT_EQ(main.listModel()->count(), 3);
}

TEST_F(OneProgram, TheSwitchStartsTheShowFromTheFirstPictureHandedOver)
{
    const QString a = picture(QStringLiteral("a.png"));
    const QString b = picture(QStringLiteral("b.png"), Qt::green);
    main.AddFileInfo(a);
    main.selectRows({0});

    Start later(dir.path(), {QStringLiteral("-autostartslideshow"), QStringLiteral("b.png")});
    ASSERT_TRUE(later.ended());
    EXPECT_EQ(later.process.exitCode(), 0) << later.process.readAllStandardError().toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return main.slideshow().slideshowViewer() != nullptr; }, 5000));
    EXPECT_EQ(fileNames(main), (QStringList{a, b}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.slideshow().currentFileName() == b; }, 5000))
        << main.slideshow().currentFileName().toStdString();
    EXPECT_TRUE(main.slideshow().slideshowViewer()->isVisible());
    EXPECT_EQ(main.slideshow().slideshowViewer()->windowTitle(),
              QStringLiteral("Vistrello slideshow"))
        << "what the desktop's window list shows";

    // With the show covering this display, a later picture joins the list
    // behind it and the show stays on top.
    Start more(dir.path(), {QStringLiteral("a.png")});
    ASSERT_TRUE(more.ended());
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.listModel()->count() == 3; }, 5000));
    EXPECT_TRUE(main.slideshow().slideshowViewer()->isVisible());
    EXPECT_EQ(main.slideshow().currentFileName(), b);
}

// The program itself on both ends: the first start owns the name, the later
// one's picture is in the first one's list when it ends.
TEST(OneProgramProcesses, TheSecondStartEndsAndTheFirstKeepsItsPicture)
{
    FreshDataHome home;
    testsupport::TempDir dir;
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString picture = dir.file(QStringLiteral("a.png"));
    image.save(picture, "PNG");

    QProcess first;
    first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    first.start(QStringLiteral(VISTRELLO_PROGRAM), QStringList{});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(nameOwned, 20000)) << first.readAllStandardError().toStdString();

    Start second(dir.path(), {QStringLiteral("a.png")});
    ASSERT_TRUE(second.ended());
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    QTest::qWait(1000); // the first takes it in from its event loop
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(imagelist::readImageListFile(home.perUserFile(QStringLiteral("Last image list.txt"))),
              QStringList{picture});
    EXPECT_FALSE(nameOwned()) << "the name goes with the program";
}
