#pragma once

#include "brovex/Brovex.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;
class QWidget;

namespace browser {

// The identity of the integrated browser; selects its remembered settings.
inline constexpr BrovexGuid kBrowserDialogGUID = {
    0x1421B16D, 0xDC34, 0x4B24, {0xB3, 0x2D, 0x6F, 0x95, 0xD0, 0xF0, 0xBF, 0x56}};

// The options of the integrated browser: ofAllowMultiSelect, ofNotModal,
// ofNoClose, ofIntegrate and ofNoCloseButton.
inline constexpr std::uint32_t kIntegratedOptions = 0x00B80040;
static_assert(kIntegratedOptions ==
              (brovex::ofAllowMultiSelect | brovex::ofNotModal | brovex::ofNoClose |
               brovex::ofIntegrate | brovex::ofNoCloseButton));

// The one filter of the browser, "All image files", with its pattern list.
QString imageFilterText();

// Seeds the browser's first folder on the very first run: when the section of
// its remembered settings is missing from the user's store, it is created with
// "Folder" = the user's picture folder and a path delimiter (no value when
// there is no picture folder). An existing section is left alone, whatever it
// holds. Failures are silent. Returns true when it created the section.
bool SetInitialBrovexParameters();

// The progress window's parts that the results walk drives.
struct ProgressControls
{
    QWidget* window = nullptr;
    QProgressBar* bar = nullptr;
    QLabel* label = nullptr;
    bool* cancelled = nullptr; // set by the window's Cancel
};

// What the panel needs of the program.
struct BrowserHost
{
    // Puts one path on the image list; ignores what is not an existing file.
    std::function<void(const QString&)> addFile;
    // Closes the main window as the user would.
    std::function<void()> closeHost;
    // The progress window's controls (all null when there is none).
    std::function<ProgressControls()> progress;
};

// The integrated browser in the main window's panel: opens the library's
// browser once as a borderless child of the panel, takes its notices through
// the hook, keeps it fitted to the panel and closes it when the window goes.
// When the library is not available the panel shows a short notice instead.
//
// Process-wide: the parameter and results records handed to the library, the
// texts they point to and the browser's window handle live until the process
// ends, since the library may keep the records' address.
class TIntegratedBrowser : public QObject
{
    Q_OBJECT
public:
    // `panel` is the browser's parent (PanelBrovex), `container` the panel the
    // user resizes (PanelBrovexContainer); `displayScaling` in pixels per inch.
    TIntegratedBrowser(QFrame* panel, QWidget* container, BrowserHost host, int displayScaling);
    ~TIntegratedBrowser() override;

    // Fills the records and calls the library's open entry point, when the
    // library is available; otherwise shows the notice.
    void OpenBrovexIntegrated();
    // Sends the re-layout request once the browser reported its window and
    // until the window's destruction began.
    void Relayout();
    void PanelBrovexContainerResize() { Relayout(); }
    // First step of the main window's destruction: sends the close request to
    // the browser's window; nothing is sent to it afterwards.
    void Close();

    // 0 until the library's window notice.
    QWidget* browserWindow() const;
    // The records as handed to the library.
    static const TOpenDialogParams& parameters();
    // The notice shown when the library is not available; null otherwise.
    QLabel* notice() const { return m_notice; }

    // The hook handed to the library; answers 1 to every message.
    static std::uint32_t Hook(void* wnd, std::uint32_t msg, std::uint64_t wParam,
                              std::int64_t lParam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resultsNotice(const TOpenDialogResults& results);
    void walk(QStringList names, bool showProgress);
    void showNotice();

    QFrame* m_panel;
    QWidget* m_container;
    BrowserHost m_host;
    int m_displayScaling;
    QLabel* m_notice = nullptr;
    // Names of results notices that arrived while a walk was running; the
    // running walk takes them on in order.
    QStringList m_queued;
    bool m_walking = false;
};

// The names a results record carries in FileNames, in order, up to the empty
// name that ends the list (never reading past FileNamesSize when it is given).
QStringList chosenNames(const TOpenDialogResults& results);

} // namespace browser
