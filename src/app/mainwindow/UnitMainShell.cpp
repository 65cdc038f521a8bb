// The main window's shell: toolbar text modes, icons, hints, the status bar's
// hint panel and the Help menu's privacy page.

#include "UnitMain.h"
#include "app/startup/AppPaths.h"
#include "app/dialogs/Dialogs.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/settings/Settings.h"
#include "app/Version.h"
#include "imaging/IconLoaderGR32FIHQ.h"
#include "platform/MulDiv.h"
#include "thumbnails/ListThumbnails.h"
#include "platform/system/ThreadHandOver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

// Resources compiled into the static library must be registered from outside
// any namespace.
static void initialiseResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace app {

namespace {

struct IconResource
{
    const char* name;
    int sourceSize; // the size the picture is drawn at in the resources
};

// Image index = position in this table.
constexpr IconResource kToolbarIcons[] = {
    {"01LIST", 32},     {"02THUMBS", 32}, {"03CLEAR", 48}, {"04ARROWUP", 32}, {"05ARROWDOWN", 32},
    {"07PLAY", 256},    {"08STOP", 256},  {"09PRINT", 48}, {"10LOCATE", 48},  {"11BACKWARD", 256},
    {"12FORWARD", 256}, {"13SAVE", 32},   {"14LOAD", 48},  {"15DETECT", 48},  {"16BLANK", 48},
    {"17CLOSE", 48},    {"18INFO", 64},
};

} // namespace

void TFormMain::LoadIcons()
{
    initialiseResources();
    QIcon windowIcon;
    // The window icon gets one file for each size from 16 to 256, so the platform can pick the
    // closest size for each place it shows the icon.
    for (int size : {16, 32, 48, 64, 128, 256})
        windowIcon.addFile(QStringLiteral(":/icons/00MAINICON-%1.png").arg(size),
                           QSize(size, size));
    setWindowIcon(windowIcon);

    const QSize size = ToolBarFileIcons->iconSize();
    // The image list is reset to the toolbar's current icon size and refilled in table order. A
    // picture that fails to load is not added, so every later picture's image index moves down by
    // one.
    ImageListFilesButtons.reset(size);
    for (const IconResource& icon : kToolbarIcons) {
        // Each picture is kept at the size it is drawn best from and
        // resampled to the toolbar's size.
        std::optional<platform::Bitmap32> picture =
            imaging::LoadButtonIcon(QLatin1String(icon.name), size);
        if (picture)
            ImageListFilesButtons.add(picture->toQImage());
    }
    // Buttons find their picture through their "imageIndex" property. A button without that
    // property keeps the icon it had.
    for (QToolButton* b : ToolBarFileIcons->findChildren<QToolButton*>()) {
        const QVariant index = b->property("imageIndex");
        if (index.isValid())
            b->setIcon(QIcon(ImageListFilesButtons.pixmap(index.toInt())));
    }
}

void TFormMain::SetCommandButtonsType(TCommandButtonsDisplayMode mode)
{
    using Mode = TCommandButtonsDisplayMode;
    const auto style = [](bool text) {
        return text ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    };
    // These six buttons show text in both short and long modes and show icons only in icons mode.
    for (QToolButton* b :
         {ToolButtonListClear, ToolButtonPlaySlideshow, ToolButtonLocateCurrentImage,
          ToolButtonCloseViewer, ToolButtonLoadImageList, ToolButtonSaveImageList})
        b->setToolButtonStyle(style(mode != Mode::cbtIcons));
    // These five are set to icons only in icons and short modes. In long mode they are left as
    // they were.
    if (mode != Mode::cbtLong)
        for (QToolButton* b :
             {ToolButtonListMoveUp, ToolButtonListMoveDown, ToolButtonStopSlideshow,
              ToolButtonSlideshowPrevious, ToolButtonSlideshowNext})
            b->setToolButtonStyle(style(false));
    // The info button shows text only in long mode.
    ToolButtonInfo->setToolButtonStyle(style(mode == Mode::cbtLong));
    FCommandButtonsMode = mode;

    // Resizing to the size hint makes the toolbar's width reflect the new styles at once. That
    // width is then recorded as the threshold for short or long mode.
    ToolBarFileIcons->adjustSize();
    const int width = ToolBarFileIcons->sizeHint().width();
    ToolBarFileIcons->resize(width, ToolBarFileIcons->sizeHint().height());
    if (mode == Mode::cbtShort)
        ToolBarCommandsWithTextWidthShort = width;
    else if (mode == Mode::cbtLong)
        ToolBarCommandsWithTextWidthLong = width;
}

// The order matters. Icons mode is laid out first to set the list panel's minimum, then short and
// long are measured, which leaves the toolbar in long mode. Because of max, the minimum only ever
// grows.
void TFormMain::MeasureToolBarTextModes()
{
    // The image list keeps room for the toolbar with pictures only, so that
    // no button is ever cut off, however narrow the splitter leaves it.
    SetCommandButtonsType(TCommandButtonsDisplayMode::cbtIcons);
    // Example: the toolbar is 300 wide at x 10, with DisplayScaling 144. MulDiv(24, 144, 96) is
    // 36, so the width is 300 + 10 + 36 = 346.
    const int iconsWidth = ToolBarFileIcons->width() + ToolBarFileIcons->x() +
                           platform::MulDiv(24, DisplayScaling, 96);
    PanelListerContainer->setMinimumWidth(
        std::max(PanelListerContainer->minimumWidth(), iconsWidth));

    SetCommandButtonsType(TCommandButtonsDisplayMode::cbtShort);
    SetCommandButtonsType(TCommandButtonsDisplayMode::cbtLong);
}

void TFormMain::PanelCommandButtonsResize()
{
    // Until the widths have been measured, resizes change nothing.
    if (ToolBarCommandsWithTextWidthShort <= 0)
        return;
    const int available = PanelCommandButtons->width() - ToolBarFileIcons->x() -
                          platform::MulDiv(8, DisplayScaling, 96);
    TCommandButtonsDisplayMode mode = TCommandButtonsDisplayMode::cbtIcons;
    // Example: 500 is available, long needs 520 and short needs 400, so short is chosen. The
    // buttons are restyled only when the mode actually changes.
    if (available >= ToolBarCommandsWithTextWidthLong)
        mode = TCommandButtonsDisplayMode::cbtLong;
    else if (available >= ToolBarCommandsWithTextWidthShort)
        mode = TCommandButtonsDisplayMode::cbtShort;
    if (mode != FCommandButtonsMode)
        SetCommandButtonsType(mode);
}

void TFormMain::SetToolBarButtonsHints(bool show)
{
    // FButtonHints keeps each button's text, so hints cleared here can be restored later.
    for (auto it = FButtonHints.cbegin(); it != FButtonHints.cend(); ++it)
        it.key()->setToolTip(show ? it.value() : QString());
}

void TFormMain::PrivacyPolicy1Click()
{
    initialiseResources();
    const QString folder = perUserFolder();
    // An empty folder ends the method with an error before any file is touched.
    if (folder.isEmpty())
        throw std::runtime_error("The per-user folder cannot be created, so the privacy policy "
                                 "cannot be shown.");
    const QString page = folder + QStringLiteral("Privacy policy.html");
    // The old copy is removed first, since QFile::copy does not overwrite an existing file.
    QFile::remove(page);
    if (!QFile::copy(QStringLiteral(":/docs/privacy.html"), page))
        throw std::runtime_error(QStringLiteral("Cannot write \"%1\".").arg(page).toStdString());
    // A copy made from resources is read-only. Giving the owner write permission lets the next
    // remove succeed.
    QFile::setPermissions(page, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // When no handler opens the page, the file is left in place and its path is shown with native
    // separators.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        dialogs::showInformation(
            this, QStringLiteral("No program is set up to open web pages, so the privacy policy "
                                 "could not be shown. It has been written to \"%1\"; open that "
                                 "file with a web browser.")
                      .arg(QDir::toNativeSeparators(page)));
}

void TFormMain::Settings1Click()
{
    // When FormSettings returns null, nothing happens.
    if (TFormSettings* settings = FormSettings()) {
        settings->setValues(FSettings); // it edits a copy, handed back when it closes
        settings->exec();
    }
}

void TFormMain::applySettings(const ProgramSettings& settings)
{
    // The settings are stored before the thumbnail cache is told. The cache is named from the
    // lowercased file description, a hyphen and the file version.
    FSettings = settings;
    Thumbnails->UseDesktopCache(settings.desktopThumbnailCache,
                                QString::fromUtf8(vistrello::kFileDescription).toLower() +
                                    QLatin1Char('-') + QString::fromUtf8(vistrello::kFileVersion));
}

void TFormMain::takeSettingsFrom(TFormSettings& dialog)
{
    // The connection is made before the first apply, so each later settingsApplied from the dialog
    // also reaches applySettings.
    connect(&dialog, &TFormSettings::settingsApplied, this, &TFormMain::applySettings);
    applySettings(dialog.values());
}

} // namespace app
