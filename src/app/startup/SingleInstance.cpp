#include "SingleInstance.h"

#include "app/startup/CommandLine.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QTimer>

namespace app {

namespace {

const QString kPath = QStringLiteral("/example/morvane/Vistrello");
const QString kInterface = QStringLiteral("example.morvane.Vistrello.CommandLine");

// Long enough for a program busy with a large list, short enough that a
// program that no longer answers does not keep the new start waiting long.
constexpr int kHandOverTimeoutMs = 10000;

} // namespace

RunningInstance::RunningInstance(QDBusConnection bus) : m_bus(std::move(bus)) {}

std::unique_ptr<RunningInstance> RunningInstance::claim(QDBusConnection bus)
{
    if (!bus.isConnected() || !bus.interface())
        return nullptr;
    std::unique_ptr<RunningInstance> instance(new RunningInstance(bus));
    // The object is there before the name: a start that finds the name can
    // call it at once.
    if (!bus.registerObject(kPath, instance.get(), QDBusConnection::ExportScriptableSlots))
        return nullptr;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(QLatin1String(kInstanceService),
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(kPath);
        return nullptr;
    }
    instance->m_claimed = true;
    return instance;
}

RunningInstance::~RunningInstance()
{
    if (!m_claimed)
        return;
    m_bus.unregisterService(QLatin1String(kInstanceService));
    m_bus.unregisterObject(kPath);
}

void RunningInstance::setReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
    if (!m_pending.isEmpty())
        QTimer::singleShot(0, this, &RunningInstance::deliver);
}

void RunningInstance::HandOver(const QStringList& arguments, const QString& activationToken)
{
    // Wayland lets a window come to the front only with the token of the
    // activation that started the later program; Qt takes it from here.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    m_pending << arguments;
    // The answer goes back now: what the receiver does (a question, an error
    // box) must not keep the later start waiting.
    QTimer::singleShot(0, this, &RunningInstance::deliver);
}

void RunningInstance::deliver()
{
    while (m_receiver && !m_pending.isEmpty())
        m_receiver(m_pending.takeFirst());
}

bool handOverToRunningInstance(QDBusConnection bus, const QStringList& arguments)
{
    if (!bus.isConnected())
        return false;
    QStringList absolute;
    absolute.reserve(arguments.size());
    const QDir here = QDir::current();
    for (const QString& argument : arguments)
        absolute << (argument.isEmpty() || argument == QLatin1String(kAutoStartSwitch)
                         ? argument
                         : here.absoluteFilePath(argument));
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kInstanceService), kPath,
                                                       kInterface, QStringLiteral("HandOver"));
    call << absolute << qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return bus.call(call, QDBus::Block, kHandOverTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace app
