/*
 * Picks and applies the interface scaling. DisplayScaling holds the scaling in use; fitScaling
 * lowers a requested scaling until a form fits its monitor; ScaleDialogForm fits, scales and
 * centres a form. The monitor is the one under the pointer, or the one nearest to it, and the
 * application style is replaced only when its scaling differs from the one asked for.
 */
#include "ScaleFunctions.h"

#include "platform/MulDiv.h"
#include "platform/geometry/NearestDisplay.h"
#include "platform/widgets/ScaleBy.h"
#include "platform/widgets/ScaledStyle.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QWidget>
#include <stdexcept>

namespace app {

int DisplayScaling = 96;

int scaledByDisplay(int valueAt96)
{
    return platform::MulDiv(valueAt96, DisplayScaling, 96);
}

int fitScaling(int width, int height, int monitorWidth, int monitorHeight, int scaling)
{
    const int usableHeight = monitorHeight - 48;
    if (platform::MulDiv(width, scaling, 96) <= monitorWidth &&
        platform::MulDiv(height, scaling, 96) <= usableHeight)
        return scaling;
    // Guards the divisions below against a zero or negative size.
    if (width <= 0 || height <= 0)
        return scaling;
    const double byWidth = double(monitorWidth) / width * 96.0;
    const double byHeight = double(usableHeight) / height * 96.0;
    // Example: an 800 x 600 form at 144 on a 1366 x 768 monitor is 1200 x 900, too tall for 720;
    // 1366 / 800 * 96 = 163.9 and 720 / 600 * 96 = 115.2, so the result is 115.
    return int(std::min(byWidth, byHeight)); // truncated toward zero
}

QScreen* screenUnderMouse()
{
    const QPoint pos = QCursor::pos();
    if (QScreen* s = QGuiApplication::screenAt(pos))
        return s;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> bounds;
    for (const QScreen* s : screens)
        bounds.append(s->geometry());
    const int nearest = platform::nearestDisplay(bounds, pos);
    // screenAt gives null when the pointer lies between screens; nearestDisplay then indexes the
    // same list, and a negative index falls back to the primary screen.
    return nearest >= 0 ? screens[nearest] : QGuiApplication::primaryScreen();
}

int FitScalingToMonitor(QWidget* form, int scaling)
{
    const QScreen* screen = screenUnderMouse();
    if (!form || !screen)
        return scaling;
    const QSize outer = form->frameGeometry().size();
    const QSize monitor = screen->geometry().size();
    return fitScaling(outer.width(), outer.height(), monitor.width(), monitor.height(), scaling);
}

void useScaledStyle(int scaling)
{
    // Setting a style polishes every widget again: not for the one in use.
    if (const auto* current = dynamic_cast<const platform::ScaledStyle*>(QApplication::style());
        current && current->scalesBy(scaling, 96))
        return;
    QApplication::setStyle(new platform::ScaledStyle(scaling, 96));
}

int ScaleDialogForm(QWidget* form, int scaling)
{
    if (scaling == 96)
        return 96;
    // The fit is measured on the form's unscaled frame, so it must come before scaleWidgetTree;
    // centring comes after, once the size has changed.
    const int fitted = FitScalingToMonitor(form, scaling);
    AutoSizeToolBars(form);
    platform::scaleWidgetTree(form, fitted, 96);
    centreOnScreen(form);
    return fitted;
}

void AutoSizeToolBars(QWidget* control)
{
    if (!control)
        return;
    // Only direct children are visited at each level; the recursion descends into widgets with
    // children, but never into a toolbar.
    for (QObject* child : control->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (auto* bar = qobject_cast<QToolBar*>(widget)) {
            try {
                bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                bar->adjustSize();
            } catch (const std::exception&) {
                // Any std::exception from sizing a toolbar is rethrown as one naming the toolbar
                // and the control that was searched.
                throw std::runtime_error(QStringLiteral("Error: %1 -> %2")
                                             .arg(bar->objectName(), control->objectName())
                                             .toStdString());
            }
        } else if (!widget->children().isEmpty()) {
            AutoSizeToolBars(widget);
        }
    }
}

void centreOnScreen(QWidget* form)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!form || !screen)
        return;
    QRect frame = form->frameGeometry();
    frame.moveCenter(screen->geometry().center());
    form->move(frame.topLeft());
}

} // namespace app
