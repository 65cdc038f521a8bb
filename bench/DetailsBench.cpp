// vistrello-bench details: time filling the details pane for files.
//
//   vistrello-bench details [--repeats N] [--no-mediainfo] [--in-process] FILE...
//       fills the details list of each file N times (default 20), as the
//       pane does: the media information report, the decoder's group when
//       the report is short, the EXIF groups. Prints each file's median and
//       the median of its three parts, then the median over all files' fills
//       and the slowest file. --no-mediainfo leaves the library unbound, so
//       that every file's "Image" group is also read (from its header).

#include "BenchMain.h"
#include "details/DetailsList.h"
#include "details/EXIFInformation.h"
#include "details/FillDetails.h"
#include "details/MediaInfoDll.h"
#include "details/MediaInfoLibraryFunctions.h"
#include "imaging/FreeImageLoader.h"
#include "platform/exif/ExifReader.h"

#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int run(const std::vector<std::string>& args)
{
    const int repeats = std::stoi(bench::option(args, "--repeats", "20"));
    const bool mediaInfo = std::find(args.begin(), args.end(), "--no-mediainfo") == args.end();
    std::vector<QString> files;
    for (const std::string& f : bench::positional(args, {"--repeats"}))
        files.push_back(QString::fromStdString(f));
    if (files.empty() || repeats < 1) {
        std::fprintf(stderr, "usage: vistrello-bench details [--repeats N] [--no-mediainfo] "
                             "[--in-process] FILE...\n");
        return 2;
    }
    imaging::LoadFreeImageLibrary();
    std::printf("decoders: %s\n", bench::chooseDecoderPlace(args));
    if (mediaInfo && !details::LoadMediaInfoLibrary())
        std::fprintf(stderr, "the media information library is not available\n");
    std::printf("media information: %s, decoder: %s\n",
                details::MediaInfoAvailable() ? "yes" : "no",
                imaging::FreeImageLoaded() ? "yes" : "no");

    std::vector<double> medians;
    double slowest = 0;
    QString slowestFile;
    const QLocale locale;
    for (const QString& file : files) {
        details::DetailsList list;
        QStringList lines;
        const double report = bench::medianMs(repeats, [&] {
            lines.clear();
            details::GetMediaInfoText(file, lines);
        });
        const double decoder = bench::medianMs(repeats, [&] {
            details::DetailsList image;
            details::AddImageInfoToList(file, image);
        });
        const double exif = bench::medianMs(repeats, [&] {
            details::DetailsList groups;
            const auto data = platform::exif::readExifFromFile(file);
            if (details::hasExifData(data))
                details::AddExifToList(groups, *data, locale);
        });
        const double fill =
            bench::medianMs(repeats, [&] { details::FillDetailsList(file, list, locale); });
        std::printf("%s: fill %.2f ms (report %.2f ms, %lld lines; decoder %.2f ms%s; "
                    "EXIF %.3f ms), %zu rows\n",
                    qPrintable(file), fill, report, static_cast<long long>(lines.size()), decoder,
                    lines.size() < details::kShortReportLines ? "" : ", not asked", exif,
                    list.rows().size());
        medians.push_back(fill);
        if (fill > slowest) {
            slowest = fill;
            slowestFile = file;
        }
    }
    std::sort(medians.begin(), medians.end());
    std::printf("slowest: %s, %.2f ms\n", qPrintable(slowestFile), slowest);
    std::printf("details_ms_median: %.2f\n", medians[medians.size() / 2]);
    return 0;
}

const BenchCommand kDetails{"details", "[--repeats N] [--no-mediainfo] FILE...", run};

} // namespace
