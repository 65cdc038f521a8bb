// The main window's part in one program per session: the command line of a
// later start, handed over by the running program's bus name.

#include "UnitMain.h"
#include "app/startup/CommandLine.h"
#include "imagelist/ImageListModel.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

namespace app {

void TFormMain::TakeHandedOverCommandLine(const QStringList& arguments)
{
    const int before = ListerModel->count();
    TakeArguments(arguments);

    // To the front, unless the show covers this window's display: the
    // audience keeps the picture, and the pictures join the list behind it.
    const bool showCoversThisDisplay =
        FSlideshow->viewerVisible() && FSlideshow->slideshowViewer()->screen() == screen();
    if (!showCoversThisDisplay) {
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    }

    // The show starts as at this program's own start: from the first picture
    // of those arguments, or from the selection when they added none.
    if (arguments.contains(QLatin1String(kAutoStartSwitch)) && ListerModel->count() > 0) {
        if (ListerModel->count() > before)
            selectRows({before});
        ToolButtonPlaySlideshowClick();
    }
}

} // namespace app
