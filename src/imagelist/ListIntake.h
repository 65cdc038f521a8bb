#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

struct TFileData;

namespace imagelist {

class ImageListModel;

// The progress of a long list operation as the window shows it.
class Progress
{
public:
    virtual ~Progress() = default;
    // Steps 0 .. maximum, at step 0; a maximum of 0 stands for a length not known yet.
    virtual void setRange(int maximum) = 0;
    virtual void setPosition(int step) = 0;
    virtual void setText(const QString& text) = 0;
    virtual void setShown(bool shown) = 0;
    virtual bool shown() const = 0;
    // The user asked to stop; cleared as an operation starts.
    virtual bool cancelRequested() const = 0;
    virtual void clearCancel() = 0;
};

// What the intake needs from the program around it.
struct IntakeHooks
{
    // Gives a new record its icon and its thumbnail slot.
    std::function<void(TFileData& record)> assignPictures;
    std::function<bool()> thumbnailView;
    std::function<void(const QString& text)> showError;
};

// Files come into the image list here: one at a time, from the command line,
// dropped, or from a list file; and the list goes out to a list file. Names
// that are not valid UTF-8 cannot be added; each intake tells which at its end.
class ListIntake
{
public:
    ListIntake(ImageListModel& model, IntakeHooks hooks);

    // The window that shows a long load's progress; none by default.
    void setProgress(Progress* progress) { m_progress = progress; }

    // Adds an existing file (not a folder) at the end of the list; anything
    // else is left out, a name that is not valid UTF-8 noted for the report.
    void add(const QString& fileName);
    // The program's arguments in order: pictures, and list files (".txt")
    // whose lines are taken as load() takes them.
    void addArguments(const QStringList& arguments);
    void addUrls(const QList<QUrl>& urls);
    // Adds the files a list file names (see resolveListLine), with the
    // progress window from 100 lines on; Cancel keeps what was added until
    // then. A missing list file is ignored. Lines that name no picture are
    // kept with their place in the list, for findMissing().
    void load(const QString& listFile);
    void save(const QString& listFile) const;

    // Lines of the lists loaded since the last forgetMissing() that named no picture.
    int missingCount() const { return int(m_missing.size()) + m_missingUnkept; }
    // Looks for the missing pictures under `folder` (see MissingPictureFinder)
    // and puts each one found in its place in the list: after the entry that
    // came before its line, or at the end when that entry is gone. Returns
    // how many were found; the others stay missing.
    int findMissing(const QString& folder);
    void forgetMissing()
    {
        m_missing.clear();
        m_missingUnkept = 0;
    }
    // Missing lines beyond this many are counted only, so that memory stays
    // bounded for a list of millions of lines that name nothing.
    static constexpr size_t kMissingKept = 100000;

private:
    struct Missing
    {
        QString line;
        std::shared_ptr<TFileData> after; // the entry before it; null: the top
    };
    std::shared_ptr<TFileData> makeRecord(const QString& fileName);
    std::shared_ptr<TFileData> lastRecord() const;
    // Adds the picture a line of a list file in `listFolder` names, after
    // `last`, which it becomes; a line that names none is kept as missing.
    void takeLine(const QString& line, const QString& listFolder, std::shared_ptr<TFileData>& last);
    void reportUnaddableNames();

    ImageListModel& m_model;
    IntakeHooks m_hooks;
    Progress* m_progress = nullptr;
    QStringList m_unaddable;
    std::vector<Missing> m_missing;
    int m_missingUnkept = 0;
};

// "3 lines of the list name no picture ..." for the status bar; empty for none.
QString missingPicturesText(int count);

} // namespace imagelist
