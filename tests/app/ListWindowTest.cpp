/*
 * Exercises the main window's image list end to end: adding files, the modified-time column,
 * column sorting and the sorted state, moves, shuffle, delete, clear, the two views, and the
 * commands that open a preview or a slideshow. Each test writes real files into a temporary
 * directory and acts through buttons, keys, mouse clicks on the live widgets or the window's slot
 * methods. It then compares the list's captions and selected rows with what the case expects. A
 * resize re-sorts a list that is still in its sorted state, so several tests show the window and
 * resize it to trigger that. The viewer helpers find a visible viewer and poll its centre pixel
 * until it shows a picture's colour.
 */
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "details/DetailsListModel.h"
#include "imagelist/FileTexts.h"
#include "imagelist/ImageListModel.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/ViewForm.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace apptest;

namespace {

// Reads each entry's caption in model row order, which is the order the user sees in either view.
QStringList captions(const app::TFormMain& main)
{
    QStringList names;
    for (const auto& e : main.listModel()->entries())
        names << e.caption;
    return names;
}

// Declares no members of its own, so each test starts from a fresh ProgramTest set-up.
class ListWindow : public ProgramTest
{};

// The visible viewer window of the kind asked for, or null.
viewer::TFormViewer* visibleViewer(bool preview)
{
    // A closed viewer window can still exist as a hidden widget, so only a visible one counts.
    // IsPreViewer tells the preview window apart from the slideshow window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<viewer::TFormViewer*>(w);
            v && v->isVisible() && v->IsPreViewer == preview)
            return v;
    return nullptr;
}

// Whether a viewer of that kind comes to show `color` in its middle.
bool viewerShows(bool preview, QColor color)
{
    // qWaitFor reruns the lambda and processes events until it returns true or 5000 ms pass, so a
    // viewer that opens late is still found.
    return QTest::qWaitFor(
        [&] {
            viewer::TFormViewer* v = visibleViewer(preview);
            // No viewer yet, so this returns false and qWaitFor tries again after more events.
            if (!v)
                return false;
            // Calling the timer slot by hand ends a fade without waiting for real ticks. The cap
            // of 26 steps keeps this lambda from spinning if the layers never clear.
            for (int step = 0; step < 26 && v->ImgView32Preview->layerCount() > 0; ++step)
                v->Timer1Timer(); // a fade, stepped to its end
            platform::ImgView32* view = v->ImgView32Preview;
            // Grabbing the widget renders what it really paints, so the check passes only once the
            // picture itself is drawn at the centre.
            return view->grab().toImage().pixelColor(view->rect().center()) == color;
        },
        5000);
}

} // namespace

// Only an existing regular file becomes an entry, and the same path added twice gives two entries,
// each with its own thumbnail slot.
TEST_F(ListWindow, AddFileInfoTakesFilesOnlyAndKeepsDuplicates)
{
    const QString longName =
        QString(200, QChar(u'é')) + QStringLiteral(".jpg"); // 401 bytes in UTF-8
    // The name mixes blanks, non-ASCII letters and an upper-case extension. The 1536-byte size
    // makes the size text exactly 1.5 KB.
    const QString weird =
        dir.write(QStringLiteral("with blanks ß 写真.JPG"), QByteArray(1536, 'x'));
    main.AddFileInfo(dir.path());
    main.AddFileInfo(dir.file(QStringLiteral("missing.jpg")));
    const QString fifo = dir.file(QStringLiteral("pipe.jpg"));
    // A named pipe with an image extension must be rejected by file type, because reading it would
    // wait for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    main.AddFileInfo(fifo);
    main.AddFileInfo(QString());
    // The embedded NUL cuts the path short of an existing file, so this path must be refused as a
    // whole and not be truncated to that file.
    main.AddFileInfo(weird + QChar(0) + QStringLiteral("tail"));
    // The directory, the missing file, the pipe, the empty string and the NUL path all added
    // nothing.
    EXPECT_EQ(main.listModel()->count(), 0);

    main.AddFileInfo(weird);
    main.AddFileInfo(weird);
    ASSERT_EQ(main.listModel()->count(), 2);
    const auto& entry = main.listModel()->entry(0);
    EXPECT_EQ(entry.caption, QStringLiteral("with blanks ß 写真.JPG"));
    EXPECT_EQ(entry.data->FileName, weird);
    EXPECT_EQ(entry.data->FileSize, 1536);
    // 1536 / 1024 = 1.5, printed with two decimals in the current locale followed by " KB".
    EXPECT_EQ(entry.sizeText(), QLocale().toString(1.5, 'f', 2) + QStringLiteral(" KB"));
    const QFileInfo info(weird);
    EXPECT_DOUBLE_EQ(entry.data->LastWriteTime, imagelist::toDateTimeValue(info.lastModified()));
    // When the file system gives no birth time, the creation time falls back to the metadata
    // change time.
    EXPECT_DOUBLE_EQ(entry.data->CreationTime,
                     imagelist::toDateTimeValue(info.birthTime().isValid()
                                                    ? info.birthTime()
                                                    : info.metadataChangeTime()));
    EXPECT_GE(entry.data->IconIndex, 0);
    // Thumbnail slots follow the order of adding: the first copy gets 0 and the duplicate gets 1.
    EXPECT_EQ(entry.data->ThumbnailIndex, 0);
    EXPECT_EQ(main.listModel()->entry(1).data->ThumbnailIndex, 1);
    // Two rows hold this path, and the lookup answers with row 0.
    EXPECT_EQ(main.FindListFileItem(weird), 0);

    // Names longer than a file system allows simply name no file.
    main.AddFileInfo(dir.file(longName + longName));
    // The over-long path is rejected like a missing file, so the count stays at 2.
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
    // One moment falls in summer and one in winter, so a zone with daylight saving shows two
    // different offsets.
    const QDateTime july(QDate(2026, 7, 15), QTime(12, 30, 5), Qt::UTC);
    const QDateTime january(QDate(2026, 1, 15), QTime(12, 30, 5), Qt::UTC);
    // Worked offsets: 12:30:05 UTC becomes 14:30:05 at +2 in summer and 13:30:05 at +1 in winter;
    // +5:30 gives 18:00:05.
    const Case cases[] = {
        {"UTC", july, "15 Jul 2026 12:30:05"},
        {"Europe/Berlin", july, "15 Jul 2026 14:30:05"},
        {"Europe/Berlin", january, "15 Jan 2026 13:30:05"},
        {"America/New_York", july, "15 Jul 2026 08:30:05"},
        {"Asia/Kolkata", january, "15 Jan 2026 18:00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // The zone is set only for this iteration, so each case reads the file time under its own
        // zone.
        const testsupport::ScopedTimeZone tz(c.zone);
        // Every pass rewrites the same file, and the modification time is then forced to the
        // case's moment.
        QFile file(dir.write(QStringLiteral("p.jpg"), "x"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(c.modified, QFileDevice::FileModificationTime));
        file.close();
        // Clearing first leaves the file as the only entry, at row 0.
        main.ToolButtonListClearClick();
        main.AddFileInfo(file.fileName());
        const auto* model = main.listModel();
        // Column 3 is the modified time, shown without any zone name or offset.
        EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(),
                  QString::fromLatin1(c.text));
    }
}

TEST_F(ListWindow, ColumnClicksFlipTheDirectionAndAResizeKeepsTheSortedState)
{
    main.AddFileInfo(dir.writeSized(QStringLiteral("b.jpg"), 1024));
    // 3 × 1024³ = 3221225472 bytes is past 2147483647, the largest 32-bit signed value, so the
    // size comparison must not wrap.
    main.AddFileInfo(dir.writeSized(QStringLiteral("A.jpg"), 3LL * 1024 * 1024 * 1024));
    main.AddFileInfo(dir.writeSized(QStringLiteral("a.jpg"), 10));

    // The first click on the size column sorts largest first.
    main.ListerColumnClick(1);
    EXPECT_EQ(captions(main), (QStringList{"A.jpg", "b.jpg", "a.jpg"}))
        << "first click: largest first";
    main.ListerColumnClick(1);
    EXPECT_EQ(captions(main), (QStringList{"a.jpg", "b.jpg", "A.jpg"}));
    // The direction flips on every click, whatever column is clicked. The second size click left
    // it ascending, so the first name click sorts descending.
    main.ListerColumnClick(0);
    EXPECT_EQ(captions(main), (QStringList{"b.jpg", "a.jpg", "A.jpg"}))
        << "another column reverses again";
    main.ListerColumnClick(0);
    EXPECT_EQ(captions(main), (QStringList{"A.jpg", "a.jpg", "b.jpg"}));

    // Only a shown window gets the resize events that re-sort the list.
    main.resize(1400, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // "0.jpg" is appended at the end, out of its ascending place.
    main.AddFileInfo(dir.writeSized(QStringLiteral("0.jpg"), 1));
    // This selects row 3, the entry just added, so the test can check that the selection follows
    // it.
    main.selectRows({3});
    // This resize is what moves "0.jpg" to the top.
    main.resize(1450, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(captions(main), (QStringList{"0.jpg", "A.jpg", "a.jpg", "b.jpg"}))
        << "an entry added out of order is sorted in while the list is in its sorted state";
    EXPECT_EQ(main.selectedRows(), std::vector<int>{0}) << "the selection follows its entry";

    main.selectRows({1});
    // Row 1 ("A.jpg") moves past "a.jpg", so the list no longer matches the name order.
    main.ToolButtonListMoveDownClick();
    EXPECT_EQ(captions(main), (QStringList{"0.jpg", "a.jpg", "A.jpg", "b.jpg"}));
    EXPECT_EQ(main.selectedRows(), std::vector<int>{2});
    // After the move, a resize leaves the order alone, yet the sort column and direction are still
    // remembered.
    main.resize(1400, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(captions(main), (QStringList{"0.jpg", "a.jpg", "A.jpg", "b.jpg"}))
        << "a move ends the sorted state";
    EXPECT_EQ(main.sortColumn(), 0);
    EXPECT_TRUE(main.sortAscending());
}

TEST_F(ListWindow, TheSortArrowShowsOnlyWhileTheListIsInItsOrder)
{
    const QString a = dir.write(QStringLiteral("a.jpg"), "x");
    const QString b = dir.write(QStringLiteral("b.jpg"), "x");
    const QString c = dir.write(QStringLiteral("c.jpg"), "x");
    const QString early = dir.write(QStringLiteral("0.jpg"), "x");
    // The list file names a and b, one per line, for the Load Image List button to read.
    dialogs.openFile = dir.write(QStringLiteral("list.txt"), (a + u'\n' + b + u'\n').toUtf8());
    main.ToolButtonReport->click();
    main.show();
    QHeaderView* header = main.ListerReport->header();
    // The shuffle command is taken as the popup's last action, and its text confirms it is the
    // right one.
    QAction* shuffle = main.PopupMenuLister->actions().constLast();
    ASSERT_EQ(shuffle->text(), QStringLiteral("Randomize Image List"));

    struct Case
    {
        const char* change;
        std::function<void()> act;
        bool arrowStays;
    };
    // Each case starts from a two-entry list with the arrow shown. arrowStays says whether the
    // change keeps the list in its sorted state.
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
        // Every case rebuilds the same two-entry list, so no case depends on the one before it.
        main.ToolButtonListClearClick();
        main.AddFileInfo(a);
        main.AddFileInfo(b);
        // This point lies 5 px inside the name column's header section, at half the header's
        // height.
        const QPoint onName(header->sectionViewportPosition(0) + 5, header->height() / 2);
        // A click on the name header makes column 0 the sort column when another column is sorted.
        if (main.sortColumn() != 0)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        ASSERT_EQ(main.sortColumn(), 0);
        // Alternating between 1400 and 1450 makes every pass a real size change. Resizing to the
        // current size sends no resize event.
        main.resize(main.width() == 1400 ? 1450 : 1400, 800); // a resize sorts again
        QCoreApplication::processEvents();
        // Each click flips the direction, so two clicks restore it and bring the arrow back.
        if (!header->isSortIndicatorShown()) // but not after a move or a shuffle: sort twice
            for (int i = 0; i < 2; ++i)
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        // The order must match whichever direction is now in force.
        ASSERT_EQ(captions(main), (main.sortAscending() ? QStringList{"a.jpg", "b.jpg"}
                                                        : QStringList{"b.jpg", "a.jpg"}));
        ASSERT_TRUE(header->isSortIndicatorShown());
        k.act();
        // On failure, the captions are printed to show the order the change left.
        EXPECT_EQ(header->isSortIndicatorShown(), k.arrowStays)
            << captions(main).join(u' ').toStdString();
    }
}

TEST_F(ListWindow, MovesKeepTheSelectionOnTheMovedEntries)
{
    for (const char* n : {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"})
        main.AddFileInfo(dir.write(QString::fromLatin1(n), "x"));
    // Rows 2 and 3 move up together as a block, and row 5 moves up on its own: 012345 becomes
    // 023154, and the selection moves to rows 1, 2 and 4.
    main.selectRows({2, 3, 5});
    main.ToolButtonListMoveUp->click();
    EXPECT_EQ(captions(main), (QStringList{"0.jpg", "2.jpg", "3.jpg", "1.jpg", "5.jpg", "4.jpg"}));
    EXPECT_EQ(main.selectedRows(), (std::vector<int>{1, 2, 4}));

    // With row 0 in the selection nothing moves up at all, not even row 3, and the selection stays
    // as it was.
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
    // With two entries the shuffle is expected to swap them.
    main.ImageListRandomize();
    EXPECT_EQ(captions(main), (QStringList{"two.jpg", "one.jpg"}));
    // Unlike a move, the shuffle leaves the selection on row 0, which now holds the other entry.
    EXPECT_EQ(main.selectedRows(), std::vector<int>{0});
}

TEST_F(ListWindow, DeleteKeyRemovesTheSelectedEntries)
{
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        main.AddFileInfo(dir.write(QString::fromLatin1(n), "x"));
    // The report view is switched on so that the Delete key goes to ListerReport.
    main.ToolButtonReport->click();
    main.selectRows({1, 3});
    QTest::keyClick(main.ListerReport, Qt::Key_Delete);
    EXPECT_EQ(captions(main), (QStringList{"a.jpg", "c.jpg"}));
    // The first Delete leaves nothing selected, so the second one has nothing to remove.
    QTest::keyClick(main.ListerReport, Qt::Key_Delete);
    EXPECT_EQ(captions(main), (QStringList{"a.jpg", "c.jpg"}))
        << "nothing selected, nothing removed";
}

TEST_F(ListWindow, ClearEmptiesTheListAndRaisesTheGeneration)
{
    main.AddFileInfo(dir.write(QStringLiteral("a.jpg"), "x"));
    main.ToolButtonListClear->click();
    EXPECT_EQ(main.listModel()->count(), 0);
    // The listing generation rises by one on each clear, whether from the button or the slot, and
    // also when the list is already empty: 1, then 2.
    EXPECT_EQ(main.listingId(), 1u);
    main.ToolButtonListClearClick();
    EXPECT_EQ(main.listingId(), 2u);
}

TEST_F(ListWindow, ViewButtonsActAsAPairOfWhichOneIsAlwaysDown)
{
    main.AddFileInfo(dir.write(QStringLiteral("a.jpg"), "x"));
    ASSERT_TRUE(main.thumbnailViewActive());
    // Clicking the checked button again does not uncheck it, so one of the pair stays down.
    main.ToolButtonThumbnails->click(); // already down: stays down
    EXPECT_TRUE(main.ToolButtonThumbnails->isChecked());
    EXPECT_FALSE(main.ToolButtonReport->isChecked());
    EXPECT_TRUE(main.thumbnailViewActive());

    main.ToolButtonReport->click();
    EXPECT_TRUE(main.ToolButtonReport->isChecked());
    EXPECT_FALSE(main.ToolButtonThumbnails->isChecked());
    EXPECT_FALSE(main.thumbnailViewActive());
    // In the report view, each entry's image index is its file icon index, not its thumbnail slot.
    EXPECT_EQ(main.listModel()->entry(0).imageIndex, main.listModel()->entry(0).data->IconIndex);
    EXPECT_FALSE(main.listModel()->data(main.listModel()->index(0, 0), Qt::DecorationRole).isNull())
        << "report view shows the file icon";
}

TEST_F(ListWindow, DeselectingPutsNoFileSelectedIntoTheDetails)
{
    main.AddFileInfo(dir.write(QStringLiteral("a.jpg"), "x"));
    // Emptying the details first means the single row checked below can only come from the
    // deselection.
    main.detailsModel()->clearAll();
    main.selectRows({0});
    main.listSelection()->clearSelection();
    ASSERT_EQ(main.detailsModel()->rowCount(), 1);
    EXPECT_EQ(main.detailsModel()->item(0)->text(), QStringLiteral("No file selected."));
    // The placeholder text is shown as a plain list, without groups.
    EXPECT_FALSE(main.detailsModel()->groupView());
}

// Both views show one list: every command, key and selection rule acts the
// same whichever of them the user works in.
TEST_F(ListWindow, ListCommandsActAlikeInBothViews)
{
    // Each picture has its own colour, so the viewer's centre pixel shows which row it opened.
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths << picture(QStringLiteral("%1.png").arg(i), colors[i]);
    main.resize(1400, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The lambdas capture view by reference and read it when called, so they work in whichever
    // view the current pass set.
    QAbstractItemView* view = nullptr;
    // This is the centre of the row's cell in the current view, where the mouse clicks land.
    const auto at = [&](int row) {
        return view->visualRect(main.listModel()->index(row, 0)).center();
    };
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at(row));
    };
    // Builds the order as the first letter of each caption: "0123" for the four pictures as added.
    const auto names = [&] {
        QStringList order;
        for (const auto& e : main.listModel()->entries())
            order << e.caption.left(1);
        return order.join(QString());
    };
    struct Case
    {
        const char* name;
        std::function<void()> act;
        const char* order;         // the list afterwards
        std::vector<int> selected; // the selection afterwards
        // -1 means the case checks no preview; the same holds for show below.
        int preview = -1;          // the row a preview shows
        int show = -1;             // the row the slideshow shows
    };
    // Worked example: Ctrl picks rows 0 and 2, moving down puts "0" below "1" and "2" below "3",
    // giving "1032" with rows 1 and 3 selected.
    const Case cases[] = {
        {"move up",
         [&] {
             click(2);
             main.ToolButtonListMoveUp->click();
         },
         "0213",
         {1}},
        {"move down",
         [&] {
             click(1);
             main.ToolButtonListMoveDown->click();
         },
         "0213",
         {2}},
        {"move down of two picked with Ctrl",
         [&] {
             click(0);
             click(2, Qt::ControlModifier);
             main.ToolButtonListMoveDown->click();
         },
         "1032",
         {1, 3}},
        {"move up of a range picked with Shift",
         [&] {
             click(1);
             click(3, Qt::ShiftModifier);
             main.ToolButtonListMoveUp->click();
         },
         "1230",
         {0, 1, 2}},
        {"Delete",
         [&] {
             click(1);
             click(2, Qt::ControlModifier);
             QTest::keyClick(view, Qt::Key_Delete);
         },
         "03",
         {}},
        {"Ctrl+A",
         [&] {
             click(1);
             QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
         },
         "0123",
         {0, 1, 2, 3}},
        {"Ctrl+A and Delete",
         [&] {
             click(1);
             QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(view, Qt::Key_Delete);
         },
         "",
         {}},
        {"F5",
         [&] {
             click(2);
             QTest::keyClick(view, Qt::Key_F5);
         },
         "0123",
         {2},
         -1,
         2},
        {"double-click",
         [&] {
             click(2);
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at(2));
         },
         "0123",
         {2},
         2},
        {"Enter",
         [&] {
             click(1);
             QTest::keyClick(view, Qt::Key_Return);
         },
         "0123",
         {1},
         1},
        {"View Picture from the context menu",
         [&] {
             click(2);
             // A context-menu event with the Mouse reason at row 2's centre is sent straight to
             // the viewport, without a real right-click.
             QContextMenuEvent menuKey(QContextMenuEvent::Mouse, at(2),
                                       view->viewport()->mapToGlobal(at(2)));
             QApplication::sendEvent(view->viewport(), &menuKey);
             QMenu* menu = main.PopupMenuLister;
             // The popup needs event processing before it shows, so the test waits for it and only
             // then clicks its first action.
             ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
             QAction* viewPicture = menu->actions().constFirst();
             ASSERT_EQ(viewPicture->text(), QStringLiteral("View Picture"));
             QTest::mouseClick(menu, Qt::LeftButton, {},
                               menu->actionGeometry(viewPicture).center());
         },
         "0123",
         {2},
         2},
        {"Play slideshow",
         [&] {
             click(3);
             main.ToolButtonPlaySlideshow->click();
         },
         "0123",
         {3},
         -1,
         3},
    };
    // The report view runs first and the thumbnail view second, and every case runs in both.
    for (const bool thumbnails : {false, true}) {
        (thumbnails ? main.ToolButtonThumbnails : main.ToolButtonReport)->click();
        ASSERT_EQ(main.thumbnailViewActive(), thumbnails);
        view = thumbnails ? static_cast<QAbstractItemView*>(main.ListerThumbnails)
                          : static_cast<QAbstractItemView*>(main.ListerReport);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(thumbnails ? "thumbnail view: " : "report view: ") + c.name);
            // Each case starts from the four pictures in their added order.
            main.ToolButtonListClear->click();
            for (const QString& p : paths)
                main.AddFileInfo(p);
            // Processing events lets the view lay out its rows before visualRect is asked for
            // them.
            QCoreApplication::processEvents();
            QApplication::setActiveWindow(&main); // as the keyboard reaches it
            // Key clicks go to the focused widget, so the view needs focus before a case sends
            // keys.
            view->setFocus();
            c.act();
            EXPECT_EQ(names(), QString::fromLatin1(c.order));
            EXPECT_EQ(main.selectedRows(), c.selected);
            if (c.preview >= 0) {
                EXPECT_TRUE(viewerShows(true, colors[c.preview]));
            }
            if (c.show >= 0) {
                EXPECT_TRUE(viewerShows(false, colors[c.show]));
            }
            // Closing every preview, the viewer and the slideshow keeps a window from one case
            // from being found by the next.
            while (viewer::TFormViewer* preview = visibleViewer(true))
                preview->close();
            main.ToolButtonCloseViewer->click();
            main.ToolButtonStopSlideshow->click();
        }
    }
}

// The user's arrangement is data: a pane opened beside the list resizes it
// and must not sort it again. Only a list still in its sorted state is.
TEST_F(ListWindow, OpeningTheDetailsPaneKeepsTheOrderTheUserArranged)
{
    QStringList paths;
    // "0.jpg" is kept out of the list here. It is added later, out of order, because by name it
    // belongs first.
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})
        paths << dir.write(QString::fromLatin1(n), "x");
    const QString first = dir.write(QStringLiteral("0.jpg"), "x");
    main.ToolButtonReport->click();
    main.resize(1400, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QHeaderView* header = main.ListerReport->header();
    QAction* shuffle = main.PopupMenuLister->actions().constLast();
    const auto clickRow = [&](int row) {
        const QRect r = main.ListerReport->visualRect(main.listModel()->index(row, 0));
        QTest::mouseClick(main.ListerReport->viewport(), Qt::LeftButton, {}, r.center());
    };
    struct Case
    {
        const char* change;
        std::function<void()> act;
        bool sortedAgain; // by opening the pane
    };
    // The third case moves nothing, which keeps the sorted state, so the "0.jpg" added after it is
    // sorted in when the pane opens.
    const Case cases[] = {
        {"an entry moved down two places",
         [&] {
             clickRow(0);
             main.ToolButtonListMoveDown->click();
             main.ToolButtonListMoveDown->click();
         },
         false},
        {"a shuffle", [&] { shuffle->trigger(); }, false},
        {"a move that moves nothing",
         [&] {
             clickRow(0);
             main.ToolButtonListMoveUp->click();
             main.AddFileInfo(first);
         },
         true},
        {"an entry added out of order", [&] { main.AddFileInfo(first); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        main.ToolButtonListClear->click();
        for (const QString& p : paths)
            main.AddFileInfo(p);
        const QPoint onName(header->sectionViewportPosition(0) + 5, header->height() / 2);
        // The loop clicks once or twice, until the direction is ascending.
        do // each click turns the direction
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
        while (!main.sortAscending());
        c.act();
        const QStringList arranged = captions(main);
        QStringList sorted = arranged;
        // QString ordering puts "0.jpg" before the letters, which is where an ascending name sort
        // places it.
        std::sort(sorted.begin(), sorted.end());

        // Opening the details pane beside the list narrows the list, which counts as a resize.
        main.ToolButtonInfo->click();
        QCoreApplication::processEvents();
        ASSERT_FALSE(main.ListViewEXIFTags->isHidden());
        EXPECT_EQ(captions(main), c.sortedAgain ? sorted : arranged);
        // The arrow shows only when the list was sorted again, not merely because a sort column is
        // remembered.
        EXPECT_EQ(header->isSortIndicatorShown(), c.sortedAgain);
        EXPECT_EQ(main.sortColumn(), 0);
        EXPECT_TRUE(main.sortAscending());
        // Closing the pane is another resize, so the order is checked once more afterwards.
        main.ToolButtonInfo->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(captions(main), c.sortedAgain ? sorted : arranged) << "and closing it";
    }
}
