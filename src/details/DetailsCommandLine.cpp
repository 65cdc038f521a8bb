#include "DetailsCommandLine.h"

#include "details/FillDetails.h"
#include "details/MediaInfoDll.h"
#include "imaging/DecoderHelpers.h"
#include "imaging/FreeImageLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace details {

namespace {

void printError(const QString& text)
{
    const QByteArray bytes = (QStringLiteral("vistrello: ") + text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// Why the file cannot be read; empty when it can.
QString unreadableReason(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return QStringLiteral("No such file or directory");
    if (info.isDir())
        return QStringLiteral("Is a directory");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return {};
}

} // namespace

int runDetailsCommand(int argc, char** argv)
{
    // The core application sets the locale up (file names in UTF-8, the
    // user's number and date forms) and needs no display.
    QCoreApplication application(argc, argv);
    const QStringList files = QCoreApplication::arguments().mid(2);
    if (files.isEmpty()) {
        printError(QStringLiteral("%1 needs at least one file").arg(QLatin1String(kDetailsOption)));
        return 1;
    }
    imaging::LoadFreeImageLibrary();
    LoadMediaInfoLibrary();
    // The media information and the third-party decoders run in a helper,
    // so that a file that hangs them ends within the deadline.
    imaging::startOwnDecoderHelpers(1);

    bool allRead = true;
    for (const QString& file : files) {
        if (const QString reason = unreadableReason(file); !reason.isEmpty()) {
            printError(file + QStringLiteral(": ") + reason);
            allRead = false;
            continue;
        }
        DetailsList list;
        if (!FillDetailsList(file, list)) {
            printError(file + QStringLiteral(": cannot be read"));
            allRead = false;
            continue;
        }
        const QByteArray text = detailsText(list, QStringLiteral("\n")).toUtf8();
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError(QStringLiteral("cannot write to standard output: ") +
                   QString::fromLocal8Bit(std::strerror(errno)));
        return 1;
    }
    return allRead ? 0 : 1;
}

} // namespace details
