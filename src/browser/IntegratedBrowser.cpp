/*
 * Hosts the library's non-modal browser inside the main window's panel and carries its notices
 * back into the program. OpenBrovexIntegrated fills the process-wide parameter record and calls
 * the library. The library then reports through Hook, which records the browser's window, passes
 * results to the current panel and relays release and close requests. chosenNames turns results
 * into names, which walk adds one by one, letting the event loop run about once a frame and taking
 * on results that arrive meanwhile.
 */
#include "IntegratedBrowser.h"

#include "brovex/BrovexSettingsKey.h"
#include "browser/BrovexDll.h"
#include "imagelist/FileTexts.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/UserRegistry.h"
#include "platform/widgets/BusyCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <exception>

namespace browser {

namespace {

// Everything the library may hold on to, alive until the process ends.
struct ProcessState
{
    TOpenDialogParams params{};
    TOpenDialogResults results{};
    // Backing texts for Filters and Title; params points into them after OpenBrovexIntegrated.
    std::u16string filter;
    std::u16string title;
    QPointer<QWidget> window; // set by the window notice
    // Set by Close; from then on the window notice is ignored and nothing is sent to the window.
    bool destroying = false;
    // The most recently constructed panel; Hook hands results and close requests to it.
    TIntegratedBrowser* panel = nullptr;
};

ProcessState& state()
{
    static ProcessState instance;
    return instance;
}

// How often a long walk lets the event loop run: about once a frame.
constexpr qint64 kTurnMs = 16;

} // namespace

QString imageFilterText()
{
    return QStringLiteral(
        "All image files|*.jpg;*.jpeg;*.tif;*.tiff;*.rgb;*.rgba;*.sgi;*.cel;*.pic;*.tga;*.vst;"
        "*.icb;*.vda;*.win;*.pcx;*.pcd;*.ppm;*.pgm;*.pbm;*.gif;*.rla;*.bmp;*.rle;*.dib;*.psd;"
        "*.pdd;*.psp;*.png;*.iff;*.lbm;*.g3;*.hdr;*.jng;*.mng;*.ras;*.tga;*.wbmp;*.xbm;*.xpm"
        ";*.jp2;*.j2k;*.jpc"
        "|Phone and camera pictures|*.heic;*.heif;*.hif;*.avif;*.jxl;*.dng;*.cr2;*.cr3;*.nef;"
        "*.nrw;*.arw;*.srf;*.sr2;*.raf;*.orf;*.rw2;*.pef;*.srw");
}

bool SetInitialBrovexParameters()
{
    const QString store = platform::userRegistryFileName();
    if (store.isEmpty())
        return false;
    try {
        QDir().mkpath(QFileInfo(store).absolutePath());
        platform::IniFile ini(store);
        const QString key = brovex::settingsKey(kBrowserDialogGUID);
        if (ini.hasSection(key))
            return false;
        ini.addSection(key);
        // Without a picture folder the section is still created, only with no Folder value, so the
        // next run does not seed again.
        QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!pictures.isEmpty()) {
            if (!pictures.endsWith(u'/'))
                pictures += u'/';
            ini.writeString(key, QLatin1String(brovex::kFolderValue), pictures);
        }
        ini.save();
        return true;
    } catch (const std::exception&) {
        return false; // the library then starts where it decides
    }
}

QStringList chosenNames(const TOpenDialogResults& results)
{
    QStringList names;
    const char16_t* p = results.FileNames;
    if (!p)
        return names;
    // The limit is in UTF-16 units; a size of zero or less means no bound, and reading then stops
    // only at the empty name.
    const std::int64_t limit =
        results.FileNamesSize > 0 ? results.FileNamesSize / std::int64_t(sizeof(char16_t)) : -1;
    std::int64_t at = 0;
    const auto inside = [&](std::int64_t i) { return limit < 0 || i < limit; };
    // Example: "a\0bc\0\0" with size 12 gives limit 6; "a" (units 0..1) and "bc" (units 2..4) are
    // taken, then at=5 finds the closing zero. With size 8 the limit is 4, "bc" ends at the bound
    // and at=5 ends the loop.
    while (inside(at) && p[at] != 0) {
        std::int64_t end = at;
        while (inside(end) && p[end] != 0)
            ++end;
        names.append(QString::fromUtf16(p + at, qsizetype(end - at)));
        at = end + 1;
    }
    return names;
}

TIntegratedBrowser::TIntegratedBrowser(QFrame* panel, QWidget* container, BrowserHost host,
                                       int displayScaling)
    : QObject(panel), m_panel(panel), m_container(container), m_host(std::move(host)),
      m_displayScaling(displayScaling)
{
    // Constructing a second panel takes over the hook's deliveries from the first.
    state().panel = this;
    if (m_container)
        m_container->installEventFilter(this);
    // The container's resize is seen before its layouts pass the new size
    // on to the panel inside it; the browser is fitted again once the panel
    // itself has its size.
    if (m_panel)
        m_panel->installEventFilter(this);
}

TIntegratedBrowser::~TIntegratedBrowser()
{
    // Clears the pointer only when no later panel has replaced it.
    if (state().panel == this)
        state().panel = nullptr;
}

const TOpenDialogParams& TIntegratedBrowser::parameters()
{
    return state().params;
}

QWidget* TIntegratedBrowser::browserWindow() const
{
    return state().window.data();
}

void TIntegratedBrowser::OpenBrovexIntegrated()
{
    ProcessState& s = state();
    // Every call starts from fresh records, a null window and destroying cleared, even when the
    // library turns out to be unavailable.
    s.params = TOpenDialogParams();
    s.filter = imageFilterText().toStdU16String();
    s.title = u"Add files from";
    // Built for this call only: the library copies what it needs.
    const std::u16string additional =
        QStringLiteral("UIDPIScaling=%1\r\nOpenButtonCaption=Add\r\nOpenAllButtonCaption=Add all")
            .arg(m_displayScaling)
            .toStdU16String();
    s.params.Options = kIntegratedOptions;
    s.params.ParentWindow = static_cast<QWidget*>(m_panel);
    s.params.HookProc = &TIntegratedBrowser::Hook;
    s.params.DialogGUID = kBrowserDialogGUID;
    // Points at a local string, so the pointer is cleared again as soon as the call returns.
    s.params.AdditionalParameters = additional.c_str();
    s.params.Filters = s.filter.c_str();
    s.params.Title = s.title.c_str();
    s.results = TOpenDialogResults();
    s.window = nullptr;
    s.destroying = false;
    if (!BrovexAvailable()) {
        showNotice();
        return;
    }
    Brovex().OpenDialog(&s.params, &s.results);
    s.params.AdditionalParameters = nullptr;
}

void TIntegratedBrowser::showNotice()
{
    // The label and its layout are built once; later calls do nothing.
    if (m_notice)
        return;
    QString reason = QStringLiteral("The browser library %1 could not be loaded.")
                         .arg(QLatin1String(kBrovexLibraryName));
    // A known missing entry point gives the more specific reason; otherwise the load itself
    // failed.
    if (!BrovexMissingEntryPoint().isEmpty())
        reason = QStringLiteral("The browser library %1 lacks the entry point %2.")
                     .arg(QLatin1String(kBrovexLibraryName), BrovexMissingEntryPoint());
    m_notice = new QLabel(m_panel);
    m_notice->setObjectName(QStringLiteral("LabelBrowserUnavailable"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setText(QStringLiteral("The browser is not available.\n%1\n\nPictures can still be "
                                     "added by dropping them on this window, from the command "
                                     "line or from an image list file.")
                          .arg(reason));
    auto* layout = new QVBoxLayout(m_panel);
    layout->addWidget(m_notice);
}

void TIntegratedBrowser::Relayout()
{
    ProcessState& s = state();
    if (s.destroying || !s.window)
        return;
    // Delivered at once through sendEvent, with the library's re-layout message number as the
    // event type.
    QEvent request(QEvent::Type(int(brovex::MsgRelayout)));
    QCoreApplication::sendEvent(s.window.data(), &request);
}

void TIntegratedBrowser::Close()
{
    ProcessState& s = state();
    if (s.destroying)
        return;
    // Set before the close, so a window notice or resize arriving during it reaches nothing.
    s.destroying = true;
    if (s.window)
        s.window->close();
}

bool TIntegratedBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_container)
            PanelBrovexContainerResize();
        else if (watched == m_panel)
            Relayout();
    }
    return QObject::eventFilter(watched, event);
}

std::uint32_t TIntegratedBrowser::Hook(void*, std::uint32_t msg, std::uint64_t wParam, std::int64_t)
{
    ProcessState& s = state();
    // Nothing may unwind into the library's code.
    try {
        switch (msg) {
        case brovex::MsgResults:
            // chosenNames copies the names out first, so the record is read only at the start of
            // the notice.
            if (wParam && s.panel)
                s.panel->resultsNotice(*reinterpret_cast<const TOpenDialogResults*>(wParam));
            break;
        case brovex::MsgFreeResults:
            // Passed to the library's own release entry point; ignored once the library is
            // unloaded.
            if (wParam && BrovexAvailable())
                Brovex().FreeDialogResults(reinterpret_cast<TOpenDialogResults*>(wParam));
            break;
        case brovex::MsgWindow:
            if (!s.destroying)
                s.window = reinterpret_cast<QWidget*>(wParam);
            break;
        case brovex::MsgCloseHost:
            // After the library's own handling has returned.
            if (s.panel && s.panel->m_host.closeHost)
                QMetaObject::invokeMethod(
                    s.panel,
                    [panel = s.panel] {
                        // Checked again when it runs, and Qt drops the queued call if the panel
                        // was destroyed before then.
                        if (panel->m_host.closeHost)
                            panel->m_host.closeHost();
                    },
                    Qt::QueuedConnection);
            break;
        default:
            break;
        }
    } catch (...) {
    }
    return 1;
}

void TIntegratedBrowser::resultsNotice(const TOpenDialogResults& results)
{
    QStringList names = chosenNames(results);
    // m_walking is true only while walk is on the stack, so this notice arrived from within that
    // walk.
    if (m_walking) {
        // A second hand-over while files are still being added: taken on by
        // the running walk after its own names.
        m_queued += names;
        return;
    }
    // A progress bar is shown only for more than one file.
    walk(std::move(names), results.FileCount > 1);
}

void TIntegratedBrowser::walk(QStringList names, bool showProgress)
{
    m_walking = true;
    const ProgressControls progress = m_host.progress ? m_host.progress() : ProgressControls();
    bool localCancel = false;
    // Cancel writes the host's flag when there is one; otherwise it is a local flag that nothing
    // else sets.
    bool& cancelled = progress.cancelled ? *progress.cancelled : localCancel;
    cancelled = false;
    // Runs on every exit, break or exception alike: hides the progress window, ends the walk and
    // drops queued names the walk did not take on.
    struct Finish
    {
        TIntegratedBrowser* self;
        QWidget* window;
        ~Finish()
        {
            if (window)
                window->hide();
            self->m_walking = false;
            self->m_queued.clear();
        }
    } finish{this, progress.window};

    // The bar needs all three controls; without them the walk still processes events on its turns
    // but shows nothing.
    const bool withBar = showProgress && progress.window && progress.bar && progress.label;
    if (withBar) {
        progress.bar->setRange(0, int(names.size()) - 1);
        progress.bar->setValue(0);
        progress.label->setText(QStringLiteral("Processing..."));
        progress.window->show();
        QCoreApplication::processEvents();
    }
    platform::BusyCursor busy;
    // Events are processed once a frame rather than after every file: each
    // turn repaints the progress window and lays out the image list's views,
    // which would cost more than adding the file itself. The bar steps with
    // every file; Cancel is seen at the next turn, within a frame.
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    for (qsizetype i = 0; i < names.size(); ++i) {
        try {
            m_host.addFile(names[i]);
        } catch (const std::exception&) {
            // A name that cannot be added is skipped.
        }
        if (showProgress) {
            if (withBar)
                progress.bar->setValue(progress.bar->value() + 1);
            // The last name always forces a turn, whatever the time since the previous one.
            if (sinceTurn.elapsed() >= kTurnMs || i + 1 == names.size()) {
                if (withBar) {
                    QLabel* label = progress.label;
                    // The label shows the current file's name, elided in the middle to the label's
                    // width; repaint draws at once instead of waiting for the event loop.
                    label->setText(label->fontMetrics().elidedText(
                        imagelist::fileNamePart(names[i]), Qt::ElideMiddle, label->width()));
                    progress.bar->repaint();
                    label->repaint();
                }
                QCoreApplication::processEvents();
                sinceTurn.restart();
            }
        }
        // Cancel stops before queued names are taken on; Finish then drops them.
        if (cancelled)
            break;
        if (!m_queued.isEmpty()) {
            // Names that arrived during the turn are appended to this walk, and the bar's maximum
            // grows with them.
            names += m_queued;
            m_queued.clear();
            if (withBar)
                progress.bar->setMaximum(int(names.size()) - 1);
        }
    }
}

} // namespace browser
