#pragma once

class QSplitter;
class QWidget;

namespace app {

// The widths of the browser and of the details pane, kept across runs. A
// stored width waits for the window's first show, before which the
// splitters have no width to divide; the details pane's width waits while
// the pane is hidden.
class PaneWidths
{
public:
    // `main` holds the browser and the list side; `details` the list and
    // the details pane, its second part.
    PaneWidths(QSplitter* main, QSplitter* details, QWidget* detailsPane);

    // Widths read back from the configuration; applied now if `shown`.
    void restore(int browser, int details, bool shown);
    // Shows or hides the details pane, keeping its width for the next show.
    void setDetailsVisible(bool visible, bool shown);
    // Gives the splitters what waits, as far as they can take it now.
    void apply();

    int browser() const;
    int details() const;

private:
    QSplitter* m_main;
    QSplitter* m_details;
    QWidget* m_detailsPane;
    int m_pendingBrowser = -1;
    int m_pendingDetails = -1;
};

} // namespace app
