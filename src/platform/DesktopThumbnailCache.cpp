/*
 * Implements the shared thumbnail cache with POSIX calls and Qt's PNG codec. describe() turns a
 * path into an Original holding the cleaned absolute path, the escaped file URI, the MD5-based
 * name, the modification time and the size. read(), write(), writeFailure() and removeFailure()
 * all take that Original, so a caller describes a file once and passes the result to every later
 * call. Reads go through readRegular(), which accepts only a bounded regular file, and the PNG's
 * text keys are then checked against the Original. Writes go through writeAtomically(), which
 * makes a private temporary file beside the target and renames it over the target.
 */
#include "DesktopThumbnailCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// write() and writeFailure() store these text keys in the PNG and read() looks them up, so a
// thumbnail is matched only by these exact names.
const char kUriKey[] = "Thumb::URI";
const char kMTimeKey[] = "Thumb::MTime";
const char kSizeKey[] = "Thumb::Size";
const char kImageWidthKey[] = "Thumb::Image::Width";
const char kImageHeightKey[] = "Thumb::Image::Height";
const char kSoftwareKey[] = "Software";

// A 512 x 512 thumbnail takes 1 MiB unpacked; no sound PNG of it is larger.
constexpr qint64 kMaxThumbnailBytes = 4 * 1024 * 1024;

// Only the two kept sizes have a folder; any other size gives an empty name, which thumbnailPath()
// passes on as an empty path that read() and write() refuse.
QString sizeFolderName(int size)
{
    switch (size) {
    case DesktopThumbnailCache::kLarge:
        return QStringLiteral("large");
    case DesktopThumbnailCache::kXLarge:
        return QStringLiteral("x-large");
    default:
        return {};
    }
}

// A byte of 0x80 or more is a negative char here, so it fails every range and is absent from the
// list; every non-ASCII byte is therefore percent-encoded.
bool uriKeeps(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@/").find(c) != std::string_view::npos;
}

// Creates `path` and the folders above it that are missing, each private
// to the user.
bool makeFolders(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    // Searching from index 1 skips the leading slash of an absolute path, so the first prefix is
    // "/home" rather than an empty string; for "/home/u/.cache/thumbnails/large", mkdir runs on
    // five prefixes in turn.
    qsizetype from = 1;
    while (true) {
        const qsizetype slash = clean.indexOf(QLatin1Char('/'), from);
        const QString prefix = slash < 0 ? clean : clean.left(slash);
        // A folder that exists already counts as made and keeps its own mode; only the folders
        // this call creates are asked for 0700.
        if (::mkdir(QFile::encodeName(prefix).constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            return true;
        from = slash + 1;
    }
}

// The whole of a regular file of at most `maxBytes`, read without following
// a symbolic link in its place and without waiting on a FIFO. Nothing for
// anything else.
std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat st
    {};
    // The checks run on the opened descriptor, so the file tested is the file read; an empty file
    // or one above maxBytes is refused before any buffer is allocated.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= maxBytes) {
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        // read() may return fewer bytes than asked; the loop resumes after EINTR and stops on an
        // error or at end of file.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        // A file that shrank after fstat ends the loop early, leaving got short, so it yields
        // nothing rather than a partly filled buffer.
        if (got == bytes.size())
            result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

// A new file `folder`/`name`.XXXXXX of mode 0600 for writing, its name in
// `path`; -1 with errno set when none can be made. The descriptor comes from
// open() itself, which the thread sanitizer follows (mkostemp it does not,
// and a descriptor number reused across threads then looks like a race).
int createTemporary(const QString& folder, const QString& name, QByteArray& path)
{
    const QByteArray stem = QFile::encodeName(folder + QLatin1Char('/') + name) + '.';
    // Each try names the file with a random 64-bit number in base 36. O_EXCL refuses any name
    // already taken, a symbolic link included, so only a name collision leads to another try; any
    // other error, such as ENOENT for a missing folder, is returned at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes `bytes` to `folder`/`name` through a temporary file beside it,
// mode 0600, renamed into place; the folders are made when missing.
bool writeAtomically(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QByteArray temporary;
    int fd = createTemporary(folder, name, temporary);
    // ENOENT from the first try means the folder is missing, so the folders are made and creation
    // is tried once more.
    if (fd < 0 && errno == ENOENT && makeFolders(folder))
        fd = createTemporary(folder, name, temporary);
    if (fd < 0)
        return false;
    // The umask can reduce open()'s 0600, so the mode is set again explicitly.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin forever.
        ok = n > 0;
        done += ok ? n : 0;
    }
    // An error reported by close() also fails the write, even when every write succeeded.
    ok = ::close(fd) == 0 && ok;
    // A rename replaces a symbolic link in the way, never what it leads to.
    ok = ok && ::rename(temporary.constData(),
                        QFile::encodeName(folder + QLatin1Char('/') + name).constData()) == 0;
    // On any failure the temporary file is unlinked, so no stray name stays beside the cache file.
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

QByteArray encodePng(QImage image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A middle compression: the writer's default takes several times as long
    // for a file no smaller.
    writer.setQuality(50);
    // An empty array stands for failure; write() and writeFailure() both refuse to store it.
    return writer.write(image) ? bytes : QByteArray();
}

// A missing or non-numeric key gives nothing, and nothing compares unequal to every number in
// read()'s checks.
std::optional<qint64> numberKey(const QImage& image, const char* key)
{
    bool ok = false;
    const qint64 value = image.text(QString::fromLatin1(key)).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

// For example, a longer side of 300 gives kXLarge and one of 600 gives 0.
int DesktopThumbnailCache::sizeFor(int longerSide)
{
    if (longerSide <= kLarge)
        return kLarge;
    if (longerSide <= kXLarge)
        return kXLarge;
    return 0;
}

QString DesktopThumbnailCache::defaultFolder()
{
    // An unset, empty or relative XDG_CACHE_HOME is ignored in favour of the home folder.
    QString home = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(home + QStringLiteral("/thumbnails"));
}

QByteArray DesktopThumbnailCache::fileUri(const QString& absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    for (const char c : QFile::encodeName(absolutePath)) {
        if (uriKeeps(c)) {
            uri += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    return uri;
}

QString DesktopThumbnailCache::fileName(const QByteArray& uri)
{
    // toHex() gives lower-case digits, so the name is 32 hexadecimal characters followed by
    // ".png".
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

// Cleaning the folder removes trailing and doubled slashes, so the prefix test in describe() and
// every path built from m_folder share a single form.
DesktopThumbnailCache::DesktopThumbnailCache(QString folder, QString creator)
    : m_folder(QDir::cleanPath(std::move(folder))), m_creator(std::move(creator))
{}

std::optional<DesktopThumbnailCache::Original>
DesktopThumbnailCache::describe(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    Original original;
    // A relative path is made absolute against the current folder and cleaned, so "a/../b.png" and
    // "b.png" give the same URI and thumbnail name; symbolic links in it are not resolved. The '/'
    // added in the test below keeps a sibling folder whose name merely starts with the cache
    // folder's from matching.
    original.path = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir(path).absolutePath());
    // The cache's own files get no thumbnails of their own.
    if (original.path.startsWith(m_folder + QLatin1Char('/')))
        return std::nullopt;
    const QByteArray local = QFile::encodeName(original.path);
    struct stat st
    {};
    // stat() follows symbolic links, so the target's type, time and size are used; faccessat with
    // AT_EACCESS tests read access for the effective user and group IDs.
    if (::stat(local.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::faccessat(AT_FDCWD, local.constData(), R_OK, AT_EACCESS) != 0)
        return std::nullopt;
    // Only whole seconds are kept, and whole seconds are what the MTime key stores and compares.
    original.mtime = st.st_mtim.tv_sec;
    original.size = st.st_size;
    original.uri = fileUri(original.path);
    original.name = fileName(original.uri);
    return original;
}

QString DesktopThumbnailCache::thumbnailPath(const Original& original, int size) const
{
    const QString folder = sizeFolderName(size);
    return folder.isEmpty()
               ? QString()
               : m_folder + QLatin1Char('/') + folder + QLatin1Char('/') + original.name;
}

QString DesktopThumbnailCache::failurePath(const Original& original) const
{
    // This is the folder and name writeFailure() writes to, so removeFailure() deletes exactly
    // that record.
    return m_folder + QStringLiteral("/fail/") + m_creator + QLatin1Char('/') + original.name;
}

QImage DesktopThumbnailCache::read(const Original& original, int size) const
{
    const QString path = thumbnailPath(original, size);
    if (path.isEmpty())
        return {};
    // A missing, linked, oversized or non-regular file ends here as a null image.
    const std::optional<QByteArray> bytes = readRegular(path, kMaxThumbnailBytes);
    if (!bytes)
        return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Orientation is not applied, so the decoded size stays comparable with the header size.
    reader.setAutoTransform(false);
    // The size is read from the header before any pixel: a thumbnail that
    // claims a larger one is not decoded.
    const QSize stored = reader.size();
    const int longer = std::max(stored.width(), stored.height());
    // An invalid or empty header size is refused here as well.
    if (stored.isEmpty() || longer > size)
        return {};
    QImage image;
    // A decode that fails, or one that yields a size other than the header announced, is refused.
    if (!reader.read(&image) || image.size() != stored)
        return {};
    // The URI and MTime keys must both be present and equal the original's, so a thumbnail of a
    // file changed since then fails the time test.
    if (image.text(QString::fromLatin1(kUriKey)).toLatin1() != original.uri ||
        numberKey(image, kMTimeKey) != original.mtime)
        return {};
    // A missing Size key is accepted, but a Size key that is present must match.
    if (!image.text(QString::fromLatin1(kSizeKey)).isEmpty() &&
        numberKey(image, kSizeKey) != original.size)
        return {};
    // Example: a 100 x 80 picture kept as a 100 x 80 thumbnail in the 256 folder passes only if
    // its Image::Width and Image::Height keys say 100 and 80.
    if (longer < size) {
        // Smaller only when the picture itself is that small.
        const auto w = numberKey(image, kImageWidthKey);
        const auto h = numberKey(image, kImageHeightKey);
        if (!w || !h || QSize(int(*w), int(*h)) != stored)
            return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool DesktopThumbnailCache::write(const Original& original, int size, const QImage& picture,
                                  QSize imageSize) const
{
    const QString path = thumbnailPath(original, size);
    // A smaller picture is accepted, but one whose longer side exceeds the cache size is refused;
    // an empty path means an unsupported size.
    if (path.isEmpty() || picture.isNull() || std::max(picture.width(), picture.height()) > size)
        return false;
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    image.setText(QString::fromLatin1(kUriKey), QString::fromLatin1(original.uri));
    image.setText(QString::fromLatin1(kMTimeKey), QString::number(original.mtime));
    image.setText(QString::fromLatin1(kSizeKey), QString::number(original.size));
    // Without these keys, read() rejects any thumbnail whose longer side is below size.
    if (imageSize.isValid()) {
        image.setText(QString::fromLatin1(kImageWidthKey), QString::number(imageSize.width()));
        image.setText(QString::fromLatin1(kImageHeightKey), QString::number(imageSize.height()));
    }
    image.setText(QString::fromLatin1(kSoftwareKey), m_creator);
    const QByteArray bytes = encodePng(std::move(image));
    // sizeFolderName(size) is non-empty here because path was.
    return !bytes.isEmpty() && writeAtomically(m_folder + QLatin1Char('/') + sizeFolderName(size),
                                               original.name, bytes);
}

bool DesktopThumbnailCache::writeFailure(const Original& original) const
{
    // A 1 x 1 transparent PNG that carries only the URI, time and creator keys; no code here ever
    // reads it back.
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    mark.setText(QString::fromLatin1(kUriKey), QString::fromLatin1(original.uri));
    mark.setText(QString::fromLatin1(kMTimeKey), QString::number(original.mtime));
    mark.setText(QString::fromLatin1(kSoftwareKey), m_creator);
    const QByteArray bytes = encodePng(std::move(mark));
    return !bytes.isEmpty() &&
           writeAtomically(m_folder + QStringLiteral("/fail/") + m_creator, original.name, bytes);
}

// The unlink result is ignored, so removing a record that is not there does nothing.
void DesktopThumbnailCache::removeFailure(const Original& original) const
{
    ::unlink(QFile::encodeName(failurePath(original)).constData());
}

} // namespace platform
