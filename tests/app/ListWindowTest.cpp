#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/UnitMain.h"
#include "details/DetailsListModel.h"
#include "imagelist/ImageListModel.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

QStringList captions(const app::TFormMain& main)
{
    QStringList names;
    for (const auto& e : main.listModel()->entries())
        names << e.caption;
    return names;
}

class ListWindow : public ProgramTest
{};

} // namespace

TEST_F(ListWindow, AddFileInfoTakesFilesOnlyAndKeepsDuplicates)
{
    const QString longName =
        QString(200, QChar(u'é')) + QStringLiteral(".jpg"); // 401 bytes in UTF-8
    const QString weird =
        dir.write(QStringLiteral("with blanks ß 写真.JPG"), QByteArray(1536, 'x'));
    main.AddFileInfo(dir.path());
    main.AddFileInfo(dir.file(QStringLiteral("missing.jpg")));
    main.AddFileInfo(QString());
    main.AddFileInfo(weird + QChar(0) + QStringLiteral("tail"));
    EXPECT_EQ(main.listModel()->count(), 0);

    main.AddFileInfo(weird);
    main.AddFileInfo(weird);
    ASSERT_EQ(main.listModel()->count(), 2);
    const auto& entry = main.listModel()->entry(0);
    EXPECT_EQ(entry.caption, QStringLiteral("with blanks ß 写真.JPG"));
    EXPECT_EQ(entry.data->FileName, weird);
    EXPECT_EQ(entry.data->FileSize, 1536);
    EXPECT_EQ(entry.sizeText, QLocale().toString(1.5, 'f', 2) + QStringLiteral(" KB"));
    EXPECT_GT(entry.data->LastWriteTime, 40000);
    EXPECT_GE(entry.data->IconIndex, 0);
    EXPECT_EQ(entry.data->ThumbnailIndex, 0);
    EXPECT_EQ(main.listModel()->entry(1).data->ThumbnailIndex, 1);
    EXPECT_EQ(main.FindListFileItem(weird), 0);

    // Names longer than a file system allows simply name no file.
    main.AddFileInfo(dir.file(longName + longName));
    EXPECT_EQ(main.listModel()->count(), 2);
}

TEST_F(ListWindow, TimeColumnsShowTheFileTimeInTheLocalZoneWithoutItsName)
{
    struct Case
    {
        const char* zone;
        QDateTime modified;
        const char* text; // in the tests' C locale
    };
    const QDateTime july(QDate(2026, 7, 15), QTime(12, 30, 5), Qt::UTC);
    const QDateTime january(QDate(2026, 1, 15), QTime(12, 30, 5), Qt::UTC);
    const Case cases[] = {
        {"UTC", july, "15 Jul 2026 12:30:05"},
        {"Europe/Berlin", july, "15 Jul 2026 14:30:05"},
        {"Europe/Berlin", january, "15 Jan 2026 13:30:05"},
        {"America/New_York", july, "15 Jul 2026 08:30:05"},
        {"Asia/Kolkata", january, "15 Jan 2026 18:00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const testsupport::ScopedTimeZone tz(c.zone);
        QFile file(dir.write(QStringLiteral("p.jpg"), "x"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(c.modified, QFileDevice::FileModificationTime));
        file.close();
        main.ToolButtonListClearClick();
        main.AddFileInfo(file.fileName());
        const auto* model = main.listModel();
        EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(),
                  QString::fromLatin1(c.text));
    }
}

TEST_F(ListWindow, ColumnClicksFlipTheDirectionAndAResizeRestoresTheSort)
{
    main.AddFileInfo(dir.writeSized(QStringLiteral("b.jpg"), 1024));
    main.AddFileInfo(dir.writeSized(QStringLiteral("A.jpg"), 3LL * 1024 * 1024 * 1024));
    main.AddFileInfo(dir.writeSized(QStringLiteral("a.jpg"), 10));

    main.ListerColumnClick(1);
    EXPECT_EQ(captions(main), (QStringList{"A.jpg", "b.jpg", "a.jpg"}))
        << "first click: largest first";
    main.ListerColumnClick(1);
    EXPECT_EQ(captions(main), (QStringList{"a.jpg", "b.jpg", "A.jpg"}));
    main.ListerColumnClick(0);
    EXPECT_EQ(captions(main), (QStringList{"b.jpg", "a.jpg", "A.jpg"}))
        << "another column reverses again";
    main.ListerColumnClick(0);
    EXPECT_EQ(captions(main), (QStringList{"A.jpg", "a.jpg", "b.jpg"}));

    main.selectRows({0});
    main.ToolButtonListMoveDownClick();
    EXPECT_EQ(captions(main), (QStringList{"a.jpg", "A.jpg", "b.jpg"}));
    EXPECT_EQ(main.selectedRows(), std::vector<int>{1});
    main.show();
    main.resize(main.width() + 50, main.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(captions(main), (QStringList{"A.jpg", "a.jpg", "b.jpg"}));
    EXPECT_EQ(main.selectedRows(), std::vector<int>{0}) << "the selection follows its entry";
}

TEST_F(ListWindow, TheSortArrowShowsOnlyWhileTheListIsInItsOrder)
{
    const QString a = dir.write(QStringLiteral("a.jpg"), "x");
    const QString b = dir.write(QStringLiteral("b.jpg"), "x");
    const QString c = dir.write(QStringLiteral("c.jpg"), "x");
    const QString early = dir.write(QStringLiteral("0.jpg"), "x");
    dialogs.openFile = dir.write(QStringLiteral("list.txt"), (a + u'\n' + b + u'\n').toUtf8());
    main.ToolButtonReport->click();
    main.show();
    QHeaderView* header = main.ListerReport->header();
    QAction* shuffle = main.PopupMenuLister->actions().constLast();
    ASSERT_EQ(shuffle->text(), QStringLiteral("Randomize Image List"));

    struct Case
    {
        const char* change;
        std::function<void()> act;
        bool arrowStays;
    };
    const Case cases[] = {
        {"move down",
         [&] {
             main.selectRows({0});
             main.ToolButtonListMoveDown->click();
         },
         false},
        {"move up of the first entry (nothing moves)",
         [&] {
             main.selectRows({0});
             main.ToolButtonListMoveUp->click();
         },
         true},
        {"shuffle", [&] { shuffle->trigger(); }, false},
        {"clear", [&] { main.ToolButtonListClear->click(); }, false},
        {"load a list after clearing",
         [&] {
             dialogs.answer = true;
             main.ToolButtonLoadImageList->click();
         },
         false},
        {"add a file that belongs at the end", [&] { main.AddFileInfo(early); }, true},
        {"add a file that belongs at the top", [&] { main.AddFileInfo(c); }, false},
        {"delete",
         [&] {
             main.selectRows({0});
             QTest::keyClick(main.ListerReport, Qt::Key_Delete);
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        main.ToolButtonListClearClick();
        main.AddFileInfo(a);
        main.AddFileInfo(b);
        if (main.sortColumn() != 0) {
            const QPoint onName(header->sectionViewportPosition(0) + 5, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        }
        ASSERT_EQ(main.sortColumn(), 0);
        main.resize(main.width() == 1400 ? 1450 : 1400, 800); // a resize sorts again
        QCoreApplication::processEvents();
        ASSERT_EQ(captions(main), (main.sortAscending() ? QStringList{"a.jpg", "b.jpg"}
                                                        : QStringList{"b.jpg", "a.jpg"}));
        ASSERT_TRUE(header->isSortIndicatorShown());
        k.act();
        EXPECT_EQ(header->isSortIndicatorShown(), k.arrowStays)
            << captions(main).join(u' ').toStdString();
    }
}

TEST_F(ListWindow, MovesKeepTheSelectionOnTheMovedEntries)
{
    for (const char* n : {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"})
        main.AddFileInfo(dir.write(QString::fromLatin1(n), "x"));
    main.selectRows({2, 3, 5});
    main.ToolButtonListMoveUp->click();
    EXPECT_EQ(captions(main), (QStringList{"0.jpg", "2.jpg", "3.jpg", "1.jpg", "5.jpg", "4.jpg"}));
    EXPECT_EQ(main.selectedRows(), (std::vector<int>{1, 2, 4}));

    main.selectRows({0, 3});
    main.ToolButtonListMoveUp->click();
    EXPECT_EQ(captions(main), (QStringList{"0.jpg", "2.jpg", "3.jpg", "1.jpg", "5.jpg", "4.jpg"}));
    EXPECT_EQ(main.selectedRows(), (std::vector<int>{0, 3}));
}

TEST_F(ListWindow, ShuffleKeepsTheSelectionOnItsRows)
{
    main.AddFileInfo(dir.write(QStringLiteral("one.jpg"), "x"));
    main.AddFileInfo(dir.write(QStringLiteral("two.jpg"), "x"));
    main.selectRows({0});
    main.ImageListRandomize();
    EXPECT_EQ(captions(main), (QStringList{"two.jpg", "one.jpg"}));
    EXPECT_EQ(main.selectedRows(), std::vector<int>{0});
}

TEST_F(ListWindow, DeleteKeyRemovesTheSelectedEntries)
{
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        main.AddFileInfo(dir.write(QString::fromLatin1(n), "x"));
    main.ToolButtonReport->click();
    main.selectRows({1, 3});
    QTest::keyClick(main.ListerReport, Qt::Key_Delete);
    EXPECT_EQ(captions(main), (QStringList{"a.jpg", "c.jpg"}));
    QTest::keyClick(main.ListerReport, Qt::Key_Delete);
    EXPECT_EQ(captions(main), (QStringList{"a.jpg", "c.jpg"}))
        << "nothing selected, nothing removed";
}

TEST_F(ListWindow, ClearEmptiesTheListAndRaisesTheGeneration)
{
    main.AddFileInfo(dir.write(QStringLiteral("a.jpg"), "x"));
    main.ToolButtonListClear->click();
    EXPECT_EQ(main.listModel()->count(), 0);
    EXPECT_EQ(main.listingId(), 1u);
    main.ToolButtonListClearClick();
    EXPECT_EQ(main.listingId(), 2u);
}

TEST_F(ListWindow, ViewButtonsActAsAPairOfWhichOneIsAlwaysDown)
{
    main.AddFileInfo(dir.write(QStringLiteral("a.jpg"), "x"));
    ASSERT_TRUE(main.thumbnailViewActive());
    main.ToolButtonThumbnails->click(); // already down: stays down
    EXPECT_TRUE(main.ToolButtonThumbnails->isChecked());
    EXPECT_FALSE(main.ToolButtonReport->isChecked());
    EXPECT_TRUE(main.thumbnailViewActive());

    main.ToolButtonReport->click();
    EXPECT_TRUE(main.ToolButtonReport->isChecked());
    EXPECT_FALSE(main.ToolButtonThumbnails->isChecked());
    EXPECT_FALSE(main.thumbnailViewActive());
    EXPECT_EQ(main.listModel()->entry(0).imageIndex, main.listModel()->entry(0).data->IconIndex);
    EXPECT_FALSE(main.listModel()->data(main.listModel()->index(0, 0), Qt::DecorationRole).isNull())
        << "report view shows the file icon";
}

TEST_F(ListWindow, DeselectingPutsNoFileSelectedIntoTheDetails)
{
    main.AddFileInfo(dir.write(QStringLiteral("a.jpg"), "x"));
    main.detailsModel()->clearAll();
    main.selectRows({0});
    main.listSelection()->clearSelection();
    ASSERT_EQ(main.detailsModel()->rowCount(), 1);
    EXPECT_EQ(main.detailsModel()->item(0)->text(), QStringLiteral("No file selected."));
    EXPECT_FALSE(main.detailsModel()->groupView());
}
