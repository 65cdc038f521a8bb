#pragma once

#include "TestSupport.h"
#include "imagelist/ImageListModel.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QItemSelectionModel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace showtest {

// The show's settings as a fresh configuration gives them.
viewer::SlideshowSettings freshSettings();

// The slideshow engine on its own: a list, its selection, an operator's
// window that owns the viewers, and a settings value the test changes at
// will. No main window, no settings dialog.
class ShowTest : public testing::Test
{
protected:
    ShowTest();
    ~ShowTest() override;

    testsupport::TempDir dir;
    imagelist::ImageListModel list;
    QItemSelectionModel selection{&list};
    viewer::SlideshowSettings settings = freshSettings();
    std::unique_ptr<QWidget> operatorWindow = std::make_unique<QWidget>();
    viewer::Slideshow& show;

    // Writes a PNG of one colour into the test's folder; its path is returned.
    QString picture(const QString& name, QColor color = Qt::red, QSize size = QSize(64, 48));
    // Adds an entry for the file (made or not) to the list.
    void add(const QString& fileName);
    void addPictures(const QStringList& names);

    void next() { show.SlideshowAdvance(show.slideshowViewer()); }
    void previous() { show.SlideshowBackward(show.slideshowViewer()); }
    void select(int row);
    std::vector<int> selectedRows() const;
    // The file name of the current picture, without its folder.
    QString current() const;
    viewer::TFormViewer* viewer() const { return show.slideshowViewer(); }
};

} // namespace showtest
