#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace viewer {

// What a presentation remote asks for.
enum class RemoteCommand
{
    Advance,
    Backward,
    ToggleBlank,
    TogglePause
};

// The command of a key that presentation remotes send: Page Down and Right
// advance, Page Up and Left go back, B and "." black the display out or back
// in, Space pauses or resumes automatic advance. nullopt for any other key or with Ctrl, Alt or
// Meta held.
std::optional<RemoteCommand> remoteCommand(const QKeyEvent& event);

// Turns remote keys pressed anywhere in `window` into commands while
// `active()` says so; the keys then reach no control of the window. Installs
// itself on the application and lives as long as `window`.
class RemoteKeysInWindow : public QObject
{
public:
    RemoteKeysInWindow(QWidget* window, std::function<bool()> active,
                       std::function<void(RemoteCommand)> run);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<bool()> m_active;
    std::function<void(RemoteCommand)> m_run;
};

} // namespace viewer
