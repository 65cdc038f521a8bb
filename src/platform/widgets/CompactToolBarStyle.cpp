/*
 * Gives a toolbar and its buttons a proxy style that sets spacing, margins and frame width to
 * zero, over a base style scaled like the windows. The toolbar owns the new style, and a compact
 * style set earlier on the same bar is deleted once it has been replaced.
 */
#include "CompactToolBarStyle.h"

#include "platform/widgets/ScaledStyle.h"

#include <QProxyStyle>
#include <QToolBar>
#include <QToolButton>

namespace platform {

namespace {

class CompactToolBarStyle : public QProxyStyle
{
public:
    // Over the sizes of the style scaled as the windows are.
    explicit CompactToolBarStyle(int scaling) : QProxyStyle(new ScaledStyle(scaling, 96)) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ToolBarItemSpacing:
        case PM_ToolBarItemMargin:
        case PM_ToolBarFrameWidth:
            return 0;
        case PM_ToolBarSeparatorExtent:
            // Returned directly, so this extent does not go through the scaled base style.
            return 7;
        default:
            // All other metrics come from the scaled base style.
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

} // namespace

void useCompactStyle(QToolBar* bar, int scaling)
{
    auto* compact = new CompactToolBarStyle(scaling);
    compact->setParent(bar);
    QStyle* previous = bar->style();
    bar->setStyle(compact);
    // Each button gets the style itself because a widget's style does not pass to its children;
    // buttons added later keep theirs.
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        b->setStyle(compact);
    // Deleted only after the bar and its buttons have moved off it; a style not made here, or
    // owned by another object, is left alone.
    if (dynamic_cast<CompactToolBarStyle*>(previous) && previous->parent() == bar)
        delete previous;
}

} // namespace platform
