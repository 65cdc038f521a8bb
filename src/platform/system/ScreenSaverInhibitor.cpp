#include "ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
constexpr int kTimeoutMs = 1000;

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QString application, QString reason, QObject* parent)
    : ScreenSaverInhibitor(QDBusConnection::sessionBus(), std::move(application), std::move(reason),
                           parent)
{}

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QString application, QString reason,
                                           QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_application(std::move(application)),
      m_reason(std::move(reason))
{}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    // An answer still on its way is taken now; the inhibition it brings is
    // released below, waiting for the bus, so that it is sent before the
    // program ends.
    m_destroying = true;
    if (QDBusPendingCallWatcher* pending = m_pending) {
        pending->waitForFinished(); // may deliver the answer itself
        if (m_pending == pending)
            inhibitAnswered(pending);
    }
    release(true);
}

void ScreenSaverInhibitor::setInhibited(bool on)
{
    if (on == m_wanted)
        return;
    m_wanted = on;
    if (!on) {
        release(false);
        return;
    }
    if (m_cookie || m_pending || !m_bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << m_application << m_reason;
    m_pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kTimeoutMs), this);
    connect(m_pending, &QDBusPendingCallWatcher::finished, this,
            &ScreenSaverInhibitor::inhibitAnswered);
}

void ScreenSaverInhibitor::inhibitAnswered(QDBusPendingCallWatcher* call)
{
    if (!call || call != m_pending)
        return;
    m_pending = nullptr;
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) // no such service: nothing to hold
        return;
    m_cookie = reply.value();
    if (!m_wanted && !m_destroying) // released while the answer was on its way
        release(false);
}

void ScreenSaverInhibitor::release(bool waitForTheBus)
{
    if (!m_cookie)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << *m_cookie;
    m_cookie.reset();
    if (waitForTheBus)
        m_bus.call(call, QDBus::Block, kTimeoutMs);
    else
        m_bus.asyncCall(call, kTimeoutMs);
}

} // namespace platform
