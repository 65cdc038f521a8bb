// One fade step of the viewer window: raising the layer's alpha and painting
// the whole frame, as the 15 ms fade timer does.
//   vistrello-bench fadestep [--display WxH]     prints fadestep_ms_median

#include "BenchMain.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/ViewForm.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

platform::Bitmap32 testPicture(int w, int h, std::uint32_t seed)
{
    platform::Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y) {
        platform::Color32* row = b.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | ((x * 7 + seed) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 |
                     ((x + y + seed) & 0xFF);
    }
    return b;
}

const BenchCommand kFadeStep{
    "fadestep", "[--display WxH]", [](const std::vector<std::string>& args) {
        const std::string display = bench::option(args, "--display", "1920x1080");
        const int w = std::stoi(display.substr(0, display.find('x')));
        const int h = std::stoi(display.substr(display.find('x') + 1));
        viewer::TFormViewer window(false);
        window.Timer1.stop();
        window.TimerGIF.stop();
        window.setGeometry(0, 0, w, h);
        window.show();
        QCoreApplication::processEvents();
        window.ShowPictureAtOnce(testPicture(w, h, 1));
        window.ImgView32Preview->repaint();

        std::vector<double> steps;
        const double ms = bench::medianMs(10, [&] {
            window.FadeInPicture(testPicture(w, h, 2));
            window.ImgView32Preview->repaint();
            // 26 steps: each raises the alpha and paints the frame at once.
            for (int i = 0; i < 26; ++i) {
                const double one = bench::medianMs(1, [&] {
                    window.Timer1Timer();
                    window.ImgView32Preview->repaint();
                });
                steps.push_back(one);
            }
        });
        std::sort(steps.begin(), steps.end());
        std::printf("display %dx%d, whole fade of 26 steps: %.1f ms\n", w, h, ms);
        std::printf("slowest step: %.2f ms\n", steps.back());
        std::printf("fadestep_ms_median: %.2f\n", steps[steps.size() / 2]);
        return 0;
    }};

} // namespace
