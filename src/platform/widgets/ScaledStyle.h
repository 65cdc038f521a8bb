#pragma once

#include <QProxyStyle>

namespace platform {

// The application's style with its fixed pixel sizes (check boxes, radio
// buttons, spin box and scroll bar arrows, small icons, frame and button
// margins) at 96 DPI multiplied by num/den, whatever the DPI of the display,
// for a program that scales its own windows while the platform's scaling is
// off.
class ScaledStyle : public QProxyStyle
{
public:
    ScaledStyle(int num, int den);
    bool scalesBy(int num, int den) const { return m_num == num && m_den == den; }

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

private:
    int m_num;
    int m_den;
};

} // namespace platform
