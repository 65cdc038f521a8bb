/*
 * Checks that the desktop thumbnail cache switch in the settings governs both reading and writing
 * of the cache. With XDG_CACHE_HOME pointed at the test's folder, the test turns the switch off
 * and plants a green cached thumbnail for a red picture. It then expects the list to show red and
 * the cache folder to stay byte-for-byte unchanged. Turned back on, the switch makes a fresh entry
 * for the same file show the cached green.
 */
#include "AppTestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "imagelist/ImageListModel.h"
#include "platform/DesktopThumbnailCache.h"
#include "thumbnails/ListThumbnails.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace apptest;
using platform::DesktopThumbnailCache;

namespace {

// Kept far from red and blue, so a centre pixel shows which source the thumbnail came from.
constexpr QRgb kGreen = qRgb(30, 200, 30);

// Every file below `folder` with its bytes.
std::map<QString, QByteArray> filesBelow(const QString& folder)
{
    // Keyed by full path, so comparing two maps catches any file that was added, removed or
    // rewritten.
    std::map<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        files[path] = testsupport::readAll(path);
    }
    return files;
}

bool near(QRgb a, QRgb b)
{
    // Each channel may differ by up to 29, which allows for small changes from scaling; for
    // example, qRgb(240, 10, 10) is near red.
    return std::abs(qRed(a) - qRed(b)) < 30 && std::abs(qGreen(a) - qGreen(b)) < 30 &&
           std::abs(qBlue(a) - qBlue(b)) < 30;
}

class DesktopCacheSetting : public ProgramTest
{};

} // namespace

// The settings dialog's switch: with it off, the desktop's thumbnail cache is
// neither read nor written; back on, its thumbnails are used at once.
TEST_F(DesktopCacheSetting, TheDesktopCacheSettingSwitchesReadingAndWritingOff)
{
    // A cache of this test's own; the main window looks it up when the
    // settings are applied.
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", dir.file(QStringLiteral("cache")).toUtf8());
    // Restores the variable even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", previous); });

    EXPECT_TRUE(program.settings->CheckBoxDesktopThumbnailCache->isChecked()) << "on by default";
    QTest::mouseClick(program.settings->CheckBoxDesktopThumbnailCache, Qt::LeftButton);
    applySettings();
    ASSERT_FALSE(main.thumbnails()->usesDesktopCache());

    // A red picture whose thumbnail in the cache is green.
    const QString file = picture(QStringLiteral("red.png"), Qt::red, QSize(320, 240));
    DesktopThumbnailCache cache(DesktopThumbnailCache::defaultFolder(), QStringLiteral("other-1"));
    QImage green(256, 192, QImage::Format_ARGB32);
    green.fill(kGreen);
    ASSERT_TRUE(cache.write(*cache.describe(file), DesktopThumbnailCache::kLarge, green));
    const auto before = filesBelow(dir.file(QStringLiteral("cache")));
    // The baseline holds exactly the planted thumbnail, so any later change means the program
    // wrote to the cache.
    ASSERT_EQ(before.size(), 1u);

    QSignalSpy arrived(main.thumbnails(), &app::ListThumbnails::thumbnailArrived);
    const QString other = picture(QStringLiteral("blue.png"), Qt::blue, QSize(320, 240));
    main.AddFileInfo(file);
    main.AddFileInfo(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() >= 2; }, 30000));
    const auto centre = [&](int row) {
        const int slot = main.listModel()->entry(row).data->ThumbnailIndex;
        const QImage image = main.thumbnails()->store().image(slot).unpack();
        return image.pixel(image.width() / 2, image.height() / 2);
    };
    EXPECT_TRUE(near(centre(0), qRgb(255, 0, 0)))
        << "made from the picture, not read from the cache";
    EXPECT_EQ(filesBelow(dir.file(QStringLiteral("cache"))), before) << "nothing written";

    QTest::mouseClick(program.settings->CheckBoxDesktopThumbnailCache, Qt::LeftButton);
    applySettings();
    ASSERT_TRUE(main.thumbnails()->usesDesktopCache());
    // The same file again becomes row 2, a new entry whose thumbnail is looked up with the cache
    // in use.
    main.AddFileInfo(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() >= 3; }, 30000));
    EXPECT_TRUE(near(centre(2), kGreen)) << "read from the cache";
}
