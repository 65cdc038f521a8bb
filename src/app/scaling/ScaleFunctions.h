#pragma once

class QWidget;
class QScreen;

namespace app {

// Interface scaling in pixels per inch (96 = 100 %), chosen at start and
// possibly lowered once when the main window is created.
extern int DisplayScaling;

// MulDiv(value, DisplayScaling, 96).
int scaledByDisplay(int valueAt96);

// The largest scaling not above `scaling` at which a form of outer size
// width x height (at 96) fits a monitor of monitorWidth x monitorHeight with
// 48 pixels of the height kept free. May be below 96.
int fitScaling(int width, int height, int monitorWidth, int monitorHeight, int scaling);

// The monitor that holds the mouse pointer, or the nearest one.
QScreen* screenUnderMouse();

// fitScaling for the form's current outer size on the monitor under the pointer.
int FitScalingToMonitor(QWidget* form, int scaling);

// Makes the application's style draw its fixed sizes (check boxes, scroll
// bars, frames, margins) at `scaling`, the scaling the windows run at.
void useScaledStyle(int scaling);

// Scales a secondary form (dialogs created at start) and returns the scaling
// applied to it; DisplayScaling is not changed. At 96 nothing happens.
int ScaleDialogForm(QWidget* form, int scaling);

// Lets every toolbar in the widget tree size itself to its buttons.
void AutoSizeToolBars(QWidget* control);

// Moves a top-level window to the centre of the primary screen.
void centreOnScreen(QWidget* form);

} // namespace app
