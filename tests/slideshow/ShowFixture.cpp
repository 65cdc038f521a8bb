/*
 * Builds the ShowTest fixture: a Slideshow over the fixture's list and selection, parented to the
 * operator window. The show reads its settings from the fixture's settings member through a
 * callback. Small helpers write pictures, add entries, select rows and give the current file's
 * name.
 */
#include "ShowFixture.h"

#include "app/settings/ProgramSettings.h"

#include <QFileInfo>

namespace showtest {

viewer::SlideshowSettings freshSettings()
{
    return app::defaultSettings().show;
}

// The show is created with new and the operator window as its parent, so it lives until that
// window is reset. The reference member is bound to it.
ShowTest::ShowTest() : show(*new viewer::Slideshow(&list, &selection, operatorWindow.get()))
{
    // The callback returns the settings member each time it is called, so a change a test makes
    // applies at the show's next read.
    show.setSettingsSource([this] { return settings; });
}

ShowTest::~ShowTest()
{
    operatorWindow.reset(); // the show and its viewers with it
}

QString ShowTest::picture(const QString& name, QColor color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.file(name);
    image.save(path, "PNG");
    return path;
}

void ShowTest::add(const QString& fileName)
{
    // The entry carries only the file name, so the file may or may not exist.
    auto data = std::make_shared<TFileData>();
    data->FileName = fileName;
    list.append(imagelist::makeEntry(std::move(data), false));
}

void ShowTest::addPictures(const QStringList& names)
{
    for (const QString& n : names)
        add(picture(n));
}

void ShowTest::select(int row)
{
    // Selects the whole row, every column, and clears any earlier selection.
    selection.select(QItemSelection(list.index(row, 0), list.index(row, list.columnCount() - 1)),
                     QItemSelectionModel::ClearAndSelect);
}

std::vector<int> ShowTest::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : selection.selectedRows())
        rows.push_back(i.row());
    // Sorted, so comparisons with expected vectors do not depend on the order of the selection.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString ShowTest::current() const
{
    return QFileInfo(show.currentFileName()).fileName();
}

} // namespace showtest
