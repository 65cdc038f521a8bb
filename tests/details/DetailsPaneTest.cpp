// The pane's window side: fills that run behind the window and show only
// the newest selection, and the four commands of its pop-up menu driven
// through clicks.

#include "details/DetailsPane.h"

#include "DetailsTestSupport.h"
#include "ExifBlockBuilder.h"
#include "TestSupport.h"
#include "details/DetailsListModel.h"
#include "platform/exif/ExifTags.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace details;
using exiftest::TiffBuilder;
namespace tags = platform::exif::tags;

namespace {

// A file that only the EXIF reader understands: an EXIF segment and nothing
// a decoder could show.
QByteArray exifFile(const QByteArray& make)
{
    // Little-endian and holding only the camera make, so the make identifies which file's fill
    // reached the model.
    TiffBuilder b(platform::exif::ByteOrder::LittleEndian);
    exiftest::Sections s;
    s.main = {TiffBuilder::ascii(tags::Make, make)};
    return exiftest::jpegFile(buildBlock(b, s));
}

class DetailsPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(400, 600);
        view.setModel(&model);
        view.show();
        // Clicks and menu positions need a shown, exposed view with real geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Fills the pane with `fileName` and waits for the result.
    void fill(const QString& fileName)
    {
        // The spy is made before the call so a quick result cannot slip past it; the wait lasts at
        // most 5 s.
        QSignalSpy filled(&pane, &DetailsPane::filled);
        pane.FillDetailsList(fileName);
        ASSERT_TRUE(filled.wait(5000));
    }

    QModelIndex rowIndex(const QString& caption) const
    {
        // Searches the whole tree for the first row captioned exactly so; with no match, value(0)
        // gives an invalid index, which clickOn rejects.
        const auto matches = model.match(model.index(0, 0), Qt::DisplayRole, caption, 1,
                                         Qt::MatchExactly | Qt::MatchRecursive);
        return matches.value(0);
    }

    void clickOn(const QModelIndex& index)
    {
        // An ASSERT in a helper ends only the helper and not the calling test.
        ASSERT_TRUE(index.isValid());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
    }

    // Opens the pop-up menu over the list and clicks the item `text`.
    void command(const QString& text)
    {
        const QPoint at(20, 20);
        // A mouse context-menu event at a fixed point of the viewport opens the pane's menu there.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
        QMenu* menu = pane.PopupMenuDetails;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* item = nullptr;
        // If several actions share the text, the last one is taken.
        for (QAction* action : menu->actions())
            if (action->text() == text)
                item = action;
        ASSERT_NE(item, nullptr) << text.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // The click must close the menu, so the next command opens it afresh.
        EXPECT_FALSE(menu->isVisible());
    }

    testsupport::TempDir dir;
    QTreeView view;
    DetailsListModel model;
    QString proposed;
    QString saveTo;
    QStringList errors;
    // Declared after the members its hooks use, so these exist when it is built and outlive it.
    // The first hook stands in for the save dialog: it records the proposed path and answers
    // saveTo, where an empty answer means cancelled. The second runs a command and collects any
    // std::exception message in errors instead of letting it escape.
    DetailsPane pane{&view, &model,
                     DetailsPaneHooks{[this](const QString& path) {
                                          proposed = path;
                                          return saveTo;
                                      },
                                      [this](const std::function<void()>& run) {
                                          try {
                                              run();
                                          } catch (const std::exception& e) {
                                              errors << QString::fromUtf8(e.what());
                                          }
                                      }}};
};

} // namespace

TEST_F(DetailsPaneTest, OnlyTheNewestFillIsShown)
{
    const QString a = dir.write("a.jpg", exifFile("A"));
    const QString b = dir.write("b.jpg", exifFile("B"));
    QSignalSpy filled(&pane, &DetailsPane::filled);
    // Three fills in a row; only the last, for b, may reach the model and emit filled.
    pane.FillDetailsList(a);
    pane.FillDetailsList(a);
    pane.FillDetailsList(b);
    EXPECT_TRUE(pane.filling());
    ASSERT_TRUE(filled.wait(5000));
    QTest::qWait(200); // a late result of an older fill would arrive by now
    ASSERT_EQ(filled.size(), 1);
    EXPECT_EQ(filled[0][0].toString(), b);
    EXPECT_FALSE(pane.filling());
    EXPECT_EQ(model.fileName(), b);
    EXPECT_EQ(detailstest::valueOf(model.list(), "EXIF Main IFD", "Camera make"), "B");
    EXPECT_TRUE(view.isExpanded(model.index(model.rowCount() - 1, 0))) << "groups are open";

    // Showing no file, or nothing, drops a fill that is still under way.
    pane.FillDetailsList(a);
    pane.showNoFileSelected();
    QTest::qWait(300);
    // The dropped fill for a must not replace the single placeholder row.
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.item(0)->text(), "No file selected.");
    pane.FillDetailsList(b);
    // Clearing drops the fill as well: no further filled signal and an empty model.
    pane.clear();
    QTest::qWait(300);
    EXPECT_EQ(filled.size(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(pane.filling());
}

TEST_F(DetailsPaneTest, CopyCommandsPutTheSelectedRowOrTheWholeListOnTheClipboard)
{
    fill(dir.write("c.jpg", exifFile("Maker")));
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Nothing selected, or a group header clicked: the copy commands do nothing.
    clipboard->setText("untouched");
    // A group header is no value row, so neither copy command touches the clipboard.
    clickOn(rowIndex("EXIF Main IFD"));
    command("Copy Value To Clipboard");
    command("Copy Name And Value To Clipboard");
    EXPECT_EQ(clipboard->text(), "untouched");

    clickOn(rowIndex("Camera make"));
    command("Copy Value To Clipboard");
    EXPECT_EQ(clipboard->text(), "Maker");
    command("Copy Name And Value To Clipboard");
    EXPECT_EQ(clipboard->text(), "Camera make: Maker");
    command("Copy Complete List To Clipboard");
    // The whole list uses CRLF lines, with an empty line closing each group.
    EXPECT_EQ(clipboard->text(), detailsText(model.list()));
    EXPECT_TRUE(clipboard->text().contains("EXIF Main IFD\r\nLoaded cleanly: Yes\r\n"
                                           "Camera make: Maker\r\n\r\n"));
}

TEST_F(DetailsPaneTest, SaveWritesTheListUnderTheNameProposedForThePicture)
{
    command("Save Complete List To File...");
    // Before any fill there is no picture, so the save hook is never asked.
    EXPECT_EQ(proposed, QString()) << "no picture, no dialog";

    const QString picture = dir.write("holiday.photo.jpg", exifFile("Maker"));
    fill(picture);
    saveTo = dir.file("saved.txt");
    // An existing file at the chosen path must be replaced.
    dir.write("saved.txt", "an older file that is replaced");
    command("Save Complete List To File...");
    // The proposal appends " details.txt" to the whole file name, keeping its dots and extension.
    EXPECT_EQ(proposed, dir.path() + "/holiday.photo.jpg details.txt");
    EXPECT_EQ(testsupport::readAll(saveTo), detailsText(model.list()).toUtf8());
    EXPECT_TRUE(errors.isEmpty());

    // Cancelled: nothing written. A file that cannot be written: the error.
    saveTo = QString();
    // The empty answer cancels, so not even the proposed file appears.
    command("Save Complete List To File...");
    EXPECT_FALSE(QFile::exists(dir.file("holiday.photo.jpg details.txt")));
    saveTo = dir.file("no such folder/saved.txt");
    // A folder that does not exist makes the write fail, and its error reaches the run hook naming
    // the file.
    command("Save Complete List To File...");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("saved.txt")) << errors[0].toStdString();
}
