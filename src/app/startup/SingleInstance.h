#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace app {

// One program per desktop session: the first start owns a name on the
// session bus, and a later start hands its command line over to it and ends,
// so that two programs never compete for the second display. Without a
// session bus every start is a program of its own.

// The name the running program owns on the session bus.
inline constexpr char kInstanceService[] = "example.morvane.Vistrello";

// The running program's end: owns the name while it lives and passes each
// command line handed over to the receiver, from the event loop, in the order
// they came. Those that come before a receiver is set wait for it.
class RunningInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "example.morvane.Vistrello.CommandLine")
public:
    using Receiver = std::function<void(const QStringList& arguments)>;

    // The name claimed on `bus`; null when the bus is not there or another
    // process owns the name.
    static std::unique_ptr<RunningInstance> claim(QDBusConnection bus);
    ~RunningInstance() override;

    void setReceiver(Receiver receiver);

public Q_SLOTS:
    // A later start's arguments, made absolute against its working folder,
    // and the token of the desktop's activation that started it (empty when
    // it has none).
    Q_SCRIPTABLE void HandOver(const QStringList& arguments, const QString& activationToken);

private:
    explicit RunningInstance(QDBusConnection bus);
    void deliver();

    QDBusConnection m_bus;
    bool m_claimed = false; // the name and the object are this one's
    Receiver m_receiver;
    QList<QStringList> m_pending;
};

// A later start's part: hands `arguments` to the program that owns the name
// on `bus`. Paths are made absolute against the working folder, since the
// running program's folder is another. False when no program took them
// (then this start runs as a program of its own).
bool handOverToRunningInstance(QDBusConnection bus, const QStringList& arguments);

} // namespace app
