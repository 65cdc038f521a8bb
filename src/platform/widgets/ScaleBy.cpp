/*
 * Scales a widget tree by num/den in one depth-first walk. scaleWidgetTree turns away a ratio of
 * one or a zero denominator, then scaleRecursive visits each widget before its child widgets, and
 * scaleOne changes that widget's own font, size limits, geometry, layout margins and spacing, and
 * header sections. The root is only resized and keeps its position. A child that its parent's
 * layout manages keeps its geometry, because the scaled margins and spacing already move and size
 * it.
 */
#include "ScaleBy.h"

#include "platform/MulDiv.h"

#include <QHeaderView>
#include <QLayout>
#include <QWidget>

namespace platform {

namespace {

int scaled(int v, int num, int den)
{
    return MulDiv(v, num, den);
}

// Qt's "no maximum" must stay unbounded.
int scaledLimit(int v, int num, int den)
{
    // Values at or above QWIDGETSIZE_MAX are returned untouched, and scaled ones are capped there,
    // so an enlargement such as 3/2 of a large maximum stays within what Qt accepts.
    return v >= QWIDGETSIZE_MAX ? v : std::min(scaled(v, num, den), QWIDGETSIZE_MAX);
}

void scaleLayout(QLayout* layout, int num, int den)
{
    if (!layout)
        return;
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(scaled(m.left(), num, den), scaled(m.top(), num, den),
                               scaled(m.right(), num, den), scaled(m.bottom(), num, den));
    // Only a positive spacing is multiplied, and a negative one is kept as it is.
    if (layout->spacing() > 0)
        layout->setSpacing(scaled(layout->spacing(), num, den));
    // Nested layouts are reached through their items, so the margins of inner layouts are scaled
    // too, while the widgets inside them are scaled by the widget walk.
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* child = layout->itemAt(i)->layout())
            scaleLayout(child, num, den);
}

// Column widths of lists and tables are sizes like any other.
void scaleSections(QHeaderView* header, int num, int den)
{
    // Only visible sections are resized, and a hidden one keeps the size it had.
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            header->resizeSection(i, scaled(header->sectionSize(i), num, den));
}

void scaleOne(QWidget* w, int num, int den, bool isRoot)
{
    // A font size set on this widget itself is scaled here; one it inherits
    // was scaled with its parent.
    const bool ownSize =
        w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved);
    // The root's font is scaled even when it is inherited, because the widgets above the root are
    // not part of the walk; its descendants then inherit the scaled size. For example, at 144/96 a
    // 9 pt font becomes 13.5 pt and a 12 px font becomes 18 px.
    if (ownSize || isRoot) {
        QFont f = w->font();
        // Setting a pixel size needs a positive value, so a pixel size that rounds to 0 is kept at
        // 1.
        if (f.pixelSize() > 0)
            f.setPixelSize(std::max(1, scaled(f.pixelSize(), num, den)));
        else if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * num / den);
        w->setFont(f);
    }
    const QSize minSize = w->minimumSize();
    const QSize maxSize = w->maximumSize();
    w->setMinimumSize(scaled(minSize.width(), num, den), scaled(minSize.height(), num, den));
    w->setMaximumSize(scaledLimit(maxSize.width(), num, den),
                      scaledLimit(maxSize.height(), num, den));
    const QRect g = w->geometry();
    // A layout would overwrite the geometry of a widget it manages at its next pass, so only a
    // child that no layout places is moved and sized here.
    const bool placedByLayout = w->parentWidget() && w->parentWidget()->layout() &&
                                w->parentWidget()->layout()->indexOf(w) >= 0;
    if (isRoot)
        w->resize(scaled(g.width(), num, den), scaled(g.height(), num, den));
    else if (!placedByLayout)
        w->setGeometry(scaled(g.x(), num, den), scaled(g.y(), num, den),
                       scaled(g.width(), num, den), scaled(g.height(), num, den));
    scaleLayout(w->layout(), num, den);
    if (auto* header = qobject_cast<QHeaderView*>(w))
        scaleSections(header, num, den);
}

void scaleRecursive(QWidget* w, int num, int den, bool isRoot)
{
    scaleOne(w, num, den, isRoot);
    // Children that are windows are skipped, so a dialog or popup parented inside the tree is not
    // scaled along with it.
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
            scaleRecursive(cw, num, den, false);
}

} // namespace

void scaleWidgetTree(QWidget* root, int num, int den)
{
    // Equal num and den would change nothing, and a zero den would divide by zero, so in both
    // cases the function returns before anything is touched.
    if (!root || num == den || den == 0)
        return;
    scaleRecursive(root, num, den, true);
}

} // namespace platform
