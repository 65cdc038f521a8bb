#include "ListIntake.h"

#include "imagelist/FileTexts.h"
#include "imagelist/ImageListFile.h"
#include "imagelist/ImageListFileReader.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ListPaths.h"
#include "imagelist/UndecodableNames.h"
#include "platform/FileStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <climits>
#include <exception>

namespace imagelist {

namespace {

int clampedInt(qint64 value)
{
    return int(std::min<qint64>(value, INT_MAX));
}

// Hides the progress window on every path out of a load.
struct ProgressShown
{
    Progress* progress;
    ~ProgressShown()
    {
        if (progress)
            progress->setShown(false);
    }
};

} // namespace

ListIntake::ListIntake(ImageListModel& model, IntakeHooks hooks)
    : m_model(model), m_hooks(std::move(hooks))
{}

void ListIntake::add(const QString& fileName)
{
    if (std::shared_ptr<TFileData> data = makeRecord(fileName))
        m_model.append(makeEntry(std::move(data), m_hooks.thumbnailView()));
}

std::shared_ptr<TFileData> ListIntake::makeRecord(const QString& fileName)
{
    // A path with a NUL character can name no file; the file system would be
    // asked about a different, shorter path.
    if (fileName.isEmpty() || fileName.contains(QChar(0)))
        return nullptr;
    // One look at the file gives all of the record.
    const std::optional<platform::FileStatus> status = platform::fileStatus(fileName);
    if (!status || !status->regularFile) {
        if (namesUndecodableFile(fileName))
            m_unaddable << fileName;
        return nullptr;
    }
    auto data = std::make_shared<TFileData>();
    data->FileName = fileName;
    data->FileSize = status->size;
    data->CreationTime = toDateTimeValue(status->birthTime.value_or(status->changeTime));
    data->LastWriteTime = toDateTimeValue(status->modificationTime);
    m_hooks.assignPictures(*data);
    return data;
}

void ListIntake::addArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isFile()) {
            add(argument); // notes a name that cannot be decoded
            continue;
        }
        // Kept as absolute paths, so that a saved list still names the files
        // when it is loaded from another working folder.
        const QString path = info.absoluteFilePath();
        if (!isImageListFileName(path)) {
            add(path);
            continue;
        }
        try {
            ImageListFileReader reader(path);
            const QString listFolder = info.absolutePath();
            std::shared_ptr<TFileData> last = lastRecord();
            while (const std::optional<QString> line = reader.next())
                takeLine(*line, listFolder, last);
        } catch (const std::exception& e) {
            m_hooks.showError(QString::fromUtf8(e.what()));
        }
    }
    reportUnaddableNames();
}

void ListIntake::addUrls(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            add(url.toLocalFile());
    reportUnaddableNames();
}

void ListIntake::load(const QString& listFile)
{
    if (listFile.isEmpty() || !QFileInfo(listFile).isFile())
        return;
    Progress* const progress = m_progress;
    if (progress)
        progress->clearCancel();
    const auto cancelled = [progress] { return progress && progress->cancelRequested(); };
    // Read twice, line by line: once to count, once to take the entries in,
    // so that memory follows the entries kept, not the file's size.
    ImageListFileReader reader(listFile);
    ProgressShown shown{progress};
    // Counting a file of millions of lines takes a while: the window shows
    // itself once 100 lines are seen, and Cancel answers meanwhile.
    QElapsedTimer sincePump;
    sincePump.start();
    const qint64 count = reader.countLines([&](qint64 linesSoFar) {
        if (progress && linesSoFar >= 100 && !progress->shown()) {
            progress->setRange(0);
            progress->setText(QStringLiteral("Processing..."));
            progress->setShown(true);
        }
        if (sincePump.elapsed() >= 15) {
            QCoreApplication::processEvents();
            sincePump.restart();
        }
        return !cancelled();
    });
    if (count <= 0)
        return;
    if (progress) {
        progress->setRange(clampedInt(count - 1));
        progress->setText(QStringLiteral("Processing..."));
        if (count >= 100)
            progress->setShown(true);
    }
    QCoreApplication::processEvents();
    const QString listFolder = QFileInfo(listFile).absolutePath();
    std::shared_ptr<TFileData> last = lastRecord();
    // Every 100 lines the bar moves; the label and the pending messages wait
    // until 15 ms have passed as well, so that a file of millions of lines
    // naming nothing is not slowed down by repainting.
    sincePump.restart();
    for (qint64 i = 0;; ++i) {
        std::optional<QString> line = reader.next();
        if (!line)
            break;
        if (i % 100 == 0) {
            if (progress)
                progress->setPosition(clampedInt(i));
            if (i == 0 || sincePump.elapsed() >= 15) {
                if (progress)
                    progress->setText(fileNamePart(*line));
                QCoreApplication::processEvents();
                sincePump.restart();
            }
        }
        if (cancelled())
            break;
        takeLine(*line, listFolder, last);
    }
    reportUnaddableNames();
}

std::shared_ptr<TFileData> ListIntake::lastRecord() const
{
    return m_model.count() > 0 ? m_model.entries().back().data : nullptr;
}

void ListIntake::takeLine(const QString& line, const QString& listFolder,
                          std::shared_ptr<TFileData>& last)
{
    if (line.isEmpty())
        return;
    const qsizetype unaddable = m_unaddable.size();
    // An absolute line names its file as it stands in the usual case: one
    // look at the file.
    std::shared_ptr<TFileData> data = QDir::isAbsolutePath(line) ? makeRecord(line) : nullptr;
    if (!data && m_unaddable.size() == unaddable)
        data = makeRecord(resolveListLine(line, listFolder).value_or(line));
    if (data) {
        last = data;
        m_model.append(makeEntry(std::move(data), m_hooks.thumbnailView()));
    } else if (m_unaddable.size() == unaddable) {
        if (m_missing.size() < kMissingKept)
            m_missing.push_back({QDir(listFolder).filePath(line), last});
        else
            ++m_missingUnkept;
    }
}

int ListIntake::findMissing(const QString& folder)
{
    MissingPictureFinder finder(folder);
    // The newest entry put in after each entry, so that lines that followed
    // one another keep their order.
    QHash<const TFileData*, std::shared_ptr<TFileData>> placedAfter;
    std::vector<Missing> still;
    int found = 0;
    for (Missing& m : m_missing) {
        const std::optional<QString> path = finder.find(m.line);
        std::shared_ptr<TFileData> data = path ? makeRecord(*path) : nullptr;
        if (!data) {
            still.push_back(std::move(m));
            continue;
        }
        const std::shared_ptr<TFileData> after = placedAfter.value(m.after.get(), m.after);
        int row = 0;
        if (after) {
            const auto& entries = m_model.entries();
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [&](const ImageListEntry& e) { return e.data == after; });
            row = int(it - entries.begin()) + (it == entries.end() ? 0 : 1);
        }
        placedAfter.insert(m.after.get(), data);
        m_model.insert(row, makeEntry(std::move(data), m_hooks.thumbnailView()));
        ++found;
    }
    m_missing = std::move(still);
    reportUnaddableNames();
    return found;
}

void ListIntake::save(const QString& listFile) const
{
    QStringList paths;
    paths.reserve(m_model.count());
    for (const ImageListEntry& e : m_model.entries())
        paths.append(e.data->FileName);
    const int leftOut = writeImageListFile(listFile, paths);
    if (leftOut > 0) {
        const QString count = leftOut == 1 ? QStringLiteral("1 entry was")
                                           : QStringLiteral("%1 entries were").arg(leftOut);
        m_hooks.showError(QStringLiteral("%1 left out of \"%2\": a file name that holds a line "
                                         "break cannot be kept in a list file.")
                              .arg(count, listFile));
    }
}

QString missingPicturesText(int count)
{
    if (count <= 0)
        return {};
    return (count == 1 ? QStringLiteral("1 line of the list names no picture")
                       : QStringLiteral("%1 lines of the list name no picture").arg(count)) +
           QStringLiteral(" (File > Find missing pictures...).");
}

void ListIntake::reportUnaddableNames()
{
    if (m_unaddable.isEmpty())
        return;
    const QString text = undecodableNamesText(m_unaddable);
    m_unaddable.clear();
    m_hooks.showError(text);
}

} // namespace imagelist
