/*
 * Copies the privacy page from the Qt resources into the per-user folder and asks the desktop to
 * open that file. It throws std::runtime_error when the folder is unavailable or the copy fails.
 * When no browser opens the page, it only shows an information box that names the file.
 */
#include "PrivacyPage.h"

#include "app/dialogs/Dialogs.h"
#include "app/startup/AppPaths.h"
#include "app/startup/Resources.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <stdexcept>

namespace app::dialogs {

void showPrivacyPolicy(QWidget* parent)
{
    loadResources();
    const QString folder = perUserFolder();
    if (folder.isEmpty())
        throw std::runtime_error("The per-user folder cannot be created, so the privacy policy "
                                 "cannot be shown.");
    const QString page = folder + QStringLiteral("Privacy policy.html");
    // QFile::copy does not overwrite, so an earlier copy is removed first.
    QFile::remove(page);
    if (!QFile::copy(QStringLiteral(":/docs/privacy.html"), page))
        throw std::runtime_error(QStringLiteral("Cannot write \"%1\".").arg(page).toStdString());
    // A file copied from the resources is read-only; owner write access lets the next call remove
    // it.
    QFile::setPermissions(page, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        showInformation(
            parent, QStringLiteral("No program is set up to open web pages, so the privacy policy "
                                   "could not be shown. It has been written to \"%1\"; open that "
                                   "file with a web browser.")
                        .arg(QDir::toNativeSeparators(page)));
}

} // namespace app::dialogs
