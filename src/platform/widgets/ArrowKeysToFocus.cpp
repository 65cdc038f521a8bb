#include "ArrowKeysToFocus.h"

#include "platform/system/ThreadHandOver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

bool ArrowKeysToFocus::eventFilter(QObject* watched, QEvent* event)
{
    // An application-wide filter sees the workers' events before their receivers.
    handedOver(event);
    if (event->type() != QEvent::KeyPress || FDelivering)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !watched->isWidgetType() || QApplication::activePopupWidget())
        return false;
    if (watched == focus) {
        // The focused control alone takes the key, and keeps the focus
        // whatever it does with it. Buttons and check boxes would only pass
        // the focus on (or tick a neighbour), so they are not given it.
        const QPointer<QWidget> target(focus);
        if (!qobject_cast<QAbstractButton*>(focus)) {
            FDelivering = true;
            QCoreApplication::sendEvent(focus, event);
            FDelivering = false;
        }
        if (target && QApplication::focusWidget() != target)
            target->setFocus(Qt::OtherFocusReason);
        event->accept();
        return true;
    }
    // An arrow key that the focused control left alone must not travel on to
    // its parents, which could move the focus to another control.
    if (static_cast<QWidget*>(watched)->isAncestorOf(focus)) {
        event->accept();
        return true;
    }
    return false;
}

} // namespace platform
