/*
 * Maps presentation-remote keys to commands and runs them for one window through an
 * application-wide event filter, while a callback allows it. Keys are matched at both
 * ShortcutOverride and KeyPress. The first is claimed so that a shortcut cannot consume the key,
 * and the second runs the command.
 */
#include "RemoteKeys.h"

#include "platform/system/ThreadHandOver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace viewer {

std::optional<RemoteCommand> remoteCommand(const QKeyEvent& event)
{
    // Shift is not excluded, so Shift with Right still advances.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
        return RemoteCommand::Advance;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        return RemoteCommand::Backward;
    case Qt::Key_B:
    case Qt::Key_Period:
        return RemoteCommand::ToggleBlank;
    case Qt::Key_Space:
        return RemoteCommand::TogglePause;
    default:
        return std::nullopt;
    }
}

RemoteKeysInWindow::RemoteKeysInWindow(QWidget* window, std::function<bool()> active,
                                       std::function<void(RemoteCommand)> run)
    : QObject(window), m_window(window), m_active(std::move(active)), m_run(std::move(run))
{
    // Installed on the application rather than the window, because key events go to the focused
    // child widget, not to the window itself.
    qApp->installEventFilter(this);
}

bool RemoteKeysInWindow::eventFilter(QObject* watched, QEvent* event)
{
    // An application-wide filter sees the workers' events before their receivers.
    platform::handedOver(event);
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets whose top-level window is the given one; keys in other windows pass untouched.
    if (!widget || widget->window() != m_window)
        return false;
    const std::optional<RemoteCommand> command = remoteCommand(*static_cast<QKeyEvent*>(event));
    if (!command || !m_active())
        return false;
    // A shortcut of the window must not take the key first.
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as a KeyPress, which then runs the
        // command below, so each press runs it once.
        event->accept();
        return true;
    }
    m_run(*command);
    return true;
}

} // namespace viewer
