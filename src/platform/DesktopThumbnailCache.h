#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace platform {

// The desktop's shared thumbnail cache, as file managers and picture
// programs keep it: one PNG per file and size, named by the MD5 of the
// file's URI, in a folder per size below $XDG_CACHE_HOME/thumbnails. Each PNG
// carries the file's URI and modification time as text keys, so that a
// thumbnail of a file changed since is known as stale. Folders are made
// private to the user (0700), files 0600; a file is written to a temporary
// name beside it and renamed into place, so that a reader never sees half a
// thumbnail. Cache files are read only when they are regular files: a
// symbolic link, a FIFO or a folder in their place is never followed, and a
// damaged file, or one of another size, is as good as none.
//
// An object holds no state but its folder and name, so several threads may
// use one at once.
class DesktopThumbnailCache
{
public:
    // The sizes the cache keeps: the longer side of a thumbnail in the
    // "large" and the "x-large" folder.
    static constexpr int kLarge = 256;
    static constexpr int kXLarge = 512;

    // The cache size from which thumbnails whose longer side is
    // `longerSide` are best scaled down: kLarge up to 256 pixels, kXLarge up
    // to 512, 0 (none) above.
    static int sizeFor(int longerSide);

    // The thumbnail folder of the user: $XDG_CACHE_HOME/thumbnails when
    // XDG_CACHE_HOME is an absolute path, else ~/.cache/thumbnails.
    static QString defaultFolder();

    // The URI by which the cache knows a local file: "file://" and the
    // absolute path, its bytes percent-encoded except for the letters,
    // digits and "-._~!$&'()*+,;=:@/".
    static QByteArray fileUri(const QString& absolutePath);
    // The name of a file's thumbnail: the MD5 of its URI in lower-case hex,
    // then ".png".
    static QString fileName(const QByteArray& uri);

    // `folder` is the thumbnail folder (defaultFolder() for the desktop's);
    // `creator` names the program and its version ("name-1.0"), the folder
    // below "fail" where it records the files it could not make a thumbnail
    // of.
    DesktopThumbnailCache(QString folder, QString creator);

    const QString& folder() const { return m_folder; }
    const QString& creator() const { return m_creator; }

    // A file as the cache knows it.
    struct Original
    {
        QString path; // absolute
        QByteArray uri;
        QString name;     // of its thumbnail
        qint64 mtime = 0; // seconds since 1970
        qint64 size = 0;
        bool operator==(const Original&) const = default;
    };
    // `path` as the cache knows it when its thumbnails may be kept: a regular
    // file (symbolic links followed) that the user may read, outside the
    // cache's own folder. Nothing otherwise.
    std::optional<Original> describe(const QString& path) const;

    // Where the thumbnail of `original` for cache size `size` is kept, and
    // where a failure to make one is recorded.
    QString thumbnailPath(const Original& original, int size) const;
    QString failurePath(const Original& original) const;

    // The thumbnail of `original` for cache size `size` (kLarge or kXLarge),
    // as Format_ARGB32, when the cache holds a valid one: a regular PNG file
    // of at most a few megabytes whose URI is the file's, whose
    // modification time (and size, when it tells one) is the file's now, and
    // whose longer side is `size` (or less, when it tells an original that
    // small). A null image otherwise.
    QImage read(const Original& original, int size) const;

    // Keeps `picture` (the file's picture upright, fitted into size x size)
    // as the thumbnail of `original` for cache size `size`, with the
    // original's URI, modification time and size; `imageSize`, when valid,
    // is the size of the whole picture. Creates the folders it needs. False
    // when it cannot be written; nothing is left behind then.
    bool write(const Original& original, int size, const QImage& picture,
               QSize imageSize = {}) const;

    // Records that no thumbnail could be made of `original`, and removes
    // that record once one could.
    bool writeFailure(const Original& original) const;
    void removeFailure(const Original& original) const;

private:
    QString m_folder;
    QString m_creator;
};

} // namespace platform
