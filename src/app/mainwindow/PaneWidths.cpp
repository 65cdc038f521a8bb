/*
 * Keeps the browser and details widths until the splitters can take them; -1 in a pending field
 * means nothing waits. restore and setDetailsVisible fill the pending fields, and apply hands them
 * over. browser() and details() report a pending value first, so a width read before the first
 * show is the stored one and not a splitter's zero.
 */
#include "PaneWidths.h"

#include <QSplitter>
#include <algorithm>

namespace app {

PaneWidths::PaneWidths(QSplitter* main, QSplitter* details, QWidget* detailsPane)
    : m_main(main), m_details(details), m_detailsPane(detailsPane)
{}

void PaneWidths::restore(int browser, int details, bool shown)
{
    m_pendingBrowser = browser;
    m_pendingDetails = details;
    if (shown)
        apply();
}

void PaneWidths::setDetailsVisible(bool visible, bool shown)
{
    // Saves the width about to be lost, because a hidden pane's splitter section reads 0.
    if (!visible && !m_detailsPane->isHidden())
        m_pendingDetails = m_details->sizes().value(1);
    m_detailsPane->setVisible(visible);
    if (shown)
        apply();
}

void PaneWidths::apply()
{
    if (m_pendingBrowser >= 0) {
        const QList<int> sizes = m_main->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // For a total of 1270 and a stored 870, the list side gets 400. std::max keeps it at 1 or
        // more if the stored width exceeds the total.
        m_main->setSizes({m_pendingBrowser, std::max(1, total - m_pendingBrowser)});
        m_pendingBrowser = -1;
    }
    if (m_pendingDetails >= 0) {
        m_detailsPane->resize(m_pendingDetails, m_detailsPane->height());
        if (!m_detailsPane->isHidden()) {
            const QList<int> sizes = m_details->sizes();
            const int total = sizes.value(0) + sizes.value(1);
            m_details->setSizes({std::max(1, total - m_pendingDetails), m_pendingDetails});
            // Cleared only once a visible pane has taken it; while the pane is hidden, the width
            // waits for the next apply.
            m_pendingDetails = -1;
        }
    }
}

int PaneWidths::browser() const
{
    return m_pendingBrowser >= 0 ? m_pendingBrowser : m_main->sizes().value(0);
}

int PaneWidths::details() const
{
    if (m_pendingDetails >= 0)
        return m_pendingDetails;
    // A hidden pane's splitter section is 0, so its own width, set in apply, is reported instead.
    return !m_detailsPane->isHidden() ? m_details->sizes().value(1) : m_detailsPane->width();
}

} // namespace app
