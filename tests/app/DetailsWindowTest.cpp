// The details pane in the main window: the toolbar button toggles it, and it
// follows the list's selection as the arrow keys move it.

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "details/DetailsListModel.h"
#include "details/DetailsPane.h"
#include "imagelist/ImageListModel.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// A file whose only details are a "Camera make" in its EXIF block.
QByteArray exifFile(const char* make)
{
    const QByteArray text = QByteArray(make) + '\0';
    QByteArray tiff("II*\0\x08\0\0\0\x01\0\x0F\x01\x02\0", 14);
    const char count = char(text.size());
    tiff += QByteArray(1, count) + QByteArray(3, '\0') + QByteArray("\x1A\0\0\0\0\0\0\0", 8) + text;
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(app1.size()) + 2;
    return QByteArray("\xFF\xD8\xFF\xE1", 4) + char(length >> 8) + char(length & 0xFF) + app1 +
           QByteArray("\xFF\xD9", 2);
}

QString shownMake(const app::TFormMain& main)
{
    for (const auto& row : main.detailsModel()->list().rows())
        if (row.caption == QStringLiteral("Camera make"))
            return row.value.value_or(QString());
    return {};
}

class DetailsWindow : public ProgramTest
{};

} // namespace

TEST_F(DetailsWindow, ThePaneFollowsTheSelectionAndTheButtonTogglesIt)
{
    main.ToolButtonReport->click();
    main.AddFileInfo(dir.write(QStringLiteral("a.jpg"), exifFile("Maker A")));
    main.AddFileInfo(dir.write(QStringLiteral("b.jpg"), exifFile("Maker B")));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QSignalSpy filled(main.detailsPane(), &details::DetailsPane::filled);

    // Shown with nothing selected.
    main.ToolButtonInfo->click();
    EXPECT_FALSE(main.ListViewEXIFTags->isHidden());
    ASSERT_EQ(main.detailsModel()->rowCount(), 1);
    EXPECT_EQ(main.detailsModel()->item(0)->text(), QStringLiteral("No file selected."));

    // The first entry becomes current, then the Down arrow moves on.
    QApplication::setActiveWindow(&main);
    main.ListerReport->setFocus();
    main.listSelection()->setCurrentIndex(main.listModel()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    ASSERT_TRUE(filled.wait(5000));
    EXPECT_EQ(shownMake(main), QStringLiteral("Maker A"));
    QTest::keyClick(main.ListerReport, Qt::Key_Down);
    ASSERT_TRUE(filled.wait(5000));
    EXPECT_EQ(shownMake(main), QStringLiteral("Maker B"));
    EXPECT_EQ(main.detailsModel()->fileName(), dir.file(QStringLiteral("b.jpg")));

    // Hidden: emptied. Shown again: the selected entry's details.
    main.ToolButtonInfo->click();
    EXPECT_TRUE(main.ListViewEXIFTags->isHidden());
    EXPECT_EQ(main.detailsModel()->rowCount(), 0);
    main.ToolButtonInfo->click();
    ASSERT_TRUE(filled.wait(5000));
    EXPECT_EQ(shownMake(main), QStringLiteral("Maker B"));
}
