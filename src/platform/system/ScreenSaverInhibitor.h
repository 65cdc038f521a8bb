#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

namespace platform {

// Asks the desktop not to start its screen saver or blank the screen, through
// the freedesktop screen saver service on the session bus
// (org.freedesktop.ScreenSaver, Inhibit and UnInhibit). Without a session bus
// or without the service it does nothing and says nothing.
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT
public:
    // On the session bus.
    ScreenSaverInhibitor(QString application, QString reason, QObject* parent = nullptr);
    ScreenSaverInhibitor(QDBusConnection bus, QString application, QString reason,
                         QObject* parent = nullptr);
    // An inhibition still held is released, waiting for the bus up to a second.
    ~ScreenSaverInhibitor() override;

    // Inhibits or releases; repeating the current state does nothing. The
    // calls do not wait for the bus.
    void setInhibited(bool on);
    bool isInhibited() const { return m_wanted; }

private:
    void inhibitAnswered(QDBusPendingCallWatcher* call);
    void release(bool waitForTheBus);

    QDBusConnection m_bus;
    QString m_application;
    QString m_reason;
    bool m_wanted = false;
    bool m_destroying = false;
    QDBusPendingCallWatcher* m_pending = nullptr; // an Inhibit awaiting its answer
    std::optional<uint> m_cookie;                 // the inhibition held
};

} // namespace platform
