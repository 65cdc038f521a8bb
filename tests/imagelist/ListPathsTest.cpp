/*
 * Tests how lines of a saved list find their pictures: resolveListLine against the list's folder,
 * MissingPictureFinder searching a folder tree, and ListIntake, which loads a list, counts the
 * lines it could not place and later puts found pictures back at those lines. Each test builds its
 * pictures in temporary folders.
 */
#include "imagelist/ListPaths.h"

#include "TestSupport.h"
#include "imagelist/ImageListFile.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ListIntake.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace imagelist;
using testsupport::TempDir;

namespace {

// Writes an empty file at `name` under `dir`, folders included; returns its path.
QString touch(const TempDir& dir, const QString& name)
{
    // Creates the parent folders first so nested names such as trip/2019/c.jpg can be written.
    QDir().mkpath(QFileInfo(dir.file(name)).absolutePath());
    return dir.write(name, "x");
}

} // namespace

// A list carried with its pictures finds them beside it, however it names them.
TEST(ListPaths, LinesResolveAgainstTheListFolderByTheLongestTailThatExists)
{
    TempDir root;
    TempDir elsewhere;
    const QString a = touch(root, QStringLiteral("a.jpg"));
    const QString b = touch(root, QStringLiteral("sub/b.jpg"));
    const QString c = touch(root, QStringLiteral("trip/2019/c.jpg"));
    touch(root, QStringLiteral("c.jpg")); // a shorter tail of the same name
    const QString outside = touch(elsewhere, QStringLiteral("o.jpg"));
    struct Case
    {
        QString line;
        QString expected; // empty: no picture
    };
    // Relative lines are normalised against the list folder, and ../a.jpg, which leaves it, still
    // lands on a.jpg by its tail. Absolute lines in slash, drive or UNC form are matched by
    // trailing components, and trip/2019/c.jpg beats the root c.jpg because the longer tail
    // exists. A folder (sub) or an empty line gives nothing.
    const Case cases[] = {
        {"a.jpg", a},
        {"sub/b.jpg", b},
        {"./sub/../a.jpg", a},
        {"../a.jpg", a},
        {outside, outside},
        {"/media/alice/stick/trip/2019/c.jpg", c},
        {"/home/alice/pictures/sub/b.jpg", b},
        {"C:\\Pictures\\trip\\2019\\c.jpg", c},
        {"\\\\server\\share\\sub\\b.jpg", b},
        {"/nowhere/zzz.jpg", {}},
        {"sub", {}},
        {"", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line.toStdString());
        EXPECT_EQ(resolveListLine(k.line, root.path()).value_or(QString()), k.expected);
    }
}

TEST(ListPaths, MissingPicturesAreFoundByTailThenByAUniqueName)
{
    TempDir root;
    const QString d = touch(root, QStringLiteral("moved/x/d.jpg"));
    touch(root, QStringLiteral("y/e.jpg"));
    touch(root, QStringLiteral("z/e.jpg"));
    const QString tripE = touch(root, QStringLiteral("trip/2019/e.jpg"));
    MissingPictureFinder finder(root.path());
    struct Case
    {
        const char* missing;
        QString expected;
    };
    // d.jpg exists once, so its name alone finds it; e.jpg exists three times, so only a longer
    // tail such as trip/2019/e.jpg picks one.
    const Case cases[] = {
        {"/old/place/d.jpg", d},
        {"/old/e.jpg", {}}, // three of that name
        {"/media/alice/trip/2019/e.jpg", tripE},
        {"/old/none.jpg", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.missing);
        EXPECT_EQ(finder.find(QString::fromUtf8(k.missing)).value_or(QString()), k.expected);
    }
}

// Pictures found later go back where their lines stood, in the lines' order.
TEST(ListPaths, FoundPicturesTakeTheirPlacesInTheList)
{
    TempDir lists;
    TempDir pictures;
    const QString first = touch(lists, QStringLiteral("first.jpg"));
    const QString last = touch(lists, QStringLiteral("last.jpg"));
    const QString list = lists.file(QStringLiteral("list.txt"));
    writeImageListFile(list, {QStringLiteral("/gone/m0.jpg"), first, QStringLiteral("/gone/m1.jpg"),
                              QStringLiteral("/gone/m2.jpg"), last,
                              QStringLiteral("/gone/never.jpg"), QStringLiteral("/gone/m3.jpg")});
    ImageListModel model;
    QStringList errors;
    // Only the third callback, which collects error text, is checked here.
    ListIntake intake(
        model, {[](TFileData&) {}, [] { return false; }, [&](const QString& e) { errors << e; }});
    intake.load(list);
    EXPECT_EQ(model.count(), 2);
    // Two of the seven lines load; the other five are counted as missing.
    EXPECT_EQ(intake.missingCount(), 5);

    QStringList found;
    for (const char* n : {"m0.jpg", "m1.jpg", "m2.jpg", "m3.jpg"})
        found << touch(pictures, QStringLiteral("moved/") + QString::fromLatin1(n));
    // Four are found under pictures/moved, never.jpg stays missing, and each found picture takes
    // the place of its line among the loaded ones: m0, first, m1, m2, last, m3.
    EXPECT_EQ(intake.findMissing(pictures.path()), 4);
    QStringList names;
    for (const ImageListEntry& e : model.entries())
        names << e.data->FileName;
    EXPECT_EQ(names, (QStringList{found[0], first, found[1], found[2], last, found[3]}));
    EXPECT_EQ(intake.missingCount(), 1);
    EXPECT_TRUE(errors.isEmpty());
}
