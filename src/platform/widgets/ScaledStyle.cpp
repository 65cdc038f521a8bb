#include "ScaledStyle.h"

#include "platform/MulDiv.h"

#include <QApplication>
#include <QImage>
#include <QStyleOption>
#include <QWidget>

namespace platform {

namespace {

// Metrics of the application's font at 96 dots per inch, where the design's
// sizes are. The sizes scaled here read no more of the font than its DPI.
const QFontMetrics& fontMetricsAt96()
{
    static const QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780); // 96.01 dpi
        i.setDotsPerMeterY(3780);
        return i;
    }();
    // Kept past the application object's end, when fonts may no longer go.
    struct Cache
    {
        QFont font;
        QFontMetrics metrics;
    };
    static auto* const cache = new Cache{QApplication::font(), {QApplication::font(), &device}};
    if (QApplication::font() != cache->font)
        *cache = {QApplication::font(), QFontMetrics(QApplication::font(), &device)};
    return cache->metrics;
}

} // namespace

ScaledStyle::ScaledStyle(int num, int den) : m_num(num), m_den(den > 0 ? den : 1) {}

int ScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
    case PM_SmallIconSize:
    case PM_ListViewIconSize:
    case PM_ButtonIconSize:
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
    case PM_SliderThickness:
    case PM_SliderLength:
    case PM_MenuButtonIndicator:
    case PM_ButtonMargin:
    case PM_DefaultFrameWidth:
    case PM_SpinBoxFrameWidth:
    case PM_ComboBoxFrameWidth:
    case PM_SplitterWidth:
    case PM_HeaderMargin:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin:
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing: {
        // Qt's styles grow these sizes themselves with the DPI of the
        // option's font (that of the widget's display, or of the primary
        // display without an option), although the platform's scaling is off.
        // They are asked at 96 here, so that the program's scaling is the
        // only one: at 144 DPI check boxes were drawn at 2.25 times their size.
        // The option keeps only its general part, which these sizes read.
        QStyleOption at96 = option ? QStyleOption(*option) : QStyleOption();
        at96.type = QStyleOption::SO_Default;
        at96.version = QStyleOption::Version;
        at96.fontMetrics = fontMetricsAt96();
        const int base = QProxyStyle::pixelMetric(metric, &at96, widget);
        return base > 0 ? MulDiv(base, m_num, m_den) : base;
    }
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize ScaledStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                    const QSize& size, const QWidget* widget) const
{
    const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_SpinBox && type != CT_ComboBox)
        return base;
    // The arrow buttons of spin boxes and drop-down lists grow with the text.
    const int extra = MulDiv(16, m_num, m_den) - 16;
    return {base.width() + std::max(0, extra), base.height()};
}

} // namespace platform
