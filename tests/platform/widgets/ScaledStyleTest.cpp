#include "platform/widgets/ScaledStyle.h"

#include "platform/MulDiv.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// An option as a widget on a display of `dpi` dots per inch fills it in.
QStyleOptionButton optionOnDisplayOf(int dpi, const QImage& device)
{
    QStyleOptionButton option;
    option.fontMetrics = QFontMetrics(QApplication::font(), &device);
    EXPECT_EQ(option.fontMetrics.fontDpi(), dpi);
    return option;
}

QImage deviceOf(int dpi)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    return image;
}

} // namespace

// The program scales its windows itself; the style's sizes follow that
// scaling alone, whatever the display's DPI, which Qt's styles would apply on
// top of it.
TEST(ScaledStyle, SizesAreTheDesignAt96TimesTheScalingOnAnyDisplay)
{
    const QString name = QApplication::style()->name();
    std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
    const QImage at96 = deviceOf(96);
    const QStyleOptionButton designOption = optionOnDisplayOf(96, at96);

    struct Case
    {
        int scaling;
        int displayDpi;
    };
    for (const Case c : {Case{144, 144}, Case{144, 96}, Case{96, 144}, Case{120, 144}}) {
        SCOPED_TRACE(testing::Message() << c.scaling << " on a display of " << c.displayDpi);
        platform::ScaledStyle style(c.scaling, 96);
        style.setBaseStyle(QStyleFactory::create(name));
        const QImage device = deviceOf(c.displayDpi);
        const QStyleOptionButton option = optionOnDisplayOf(c.displayDpi, device);
        for (const QStyle::PixelMetric metric :
             {QStyle::PM_IndicatorWidth, QStyle::PM_ExclusiveIndicatorWidth,
              QStyle::PM_ScrollBarExtent, QStyle::PM_SmallIconSize}) {
            const int design = plain->pixelMetric(metric, &designOption, nullptr);
            ASSERT_GT(design, 0);
            EXPECT_EQ(style.pixelMetric(metric, &option, nullptr),
                      platform::MulDiv(design, c.scaling, 96))
                << "metric " << metric;
        }
    }
}
