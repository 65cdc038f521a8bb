/*
 * Window-free helpers behind the about box: fallbacks for absent version fields, the mailto link
 * built from them, the choice of form, and the centring arithmetic.
 */
#include "FormAboutDefs.h"

#include <QUrlQuery>

namespace about {

QString FileDescriptionText(const TVersionInfo& info)
{
    return info.FileDescription.value_or(QString());
}

QString FileVersionText(const TVersionInfo& info)
{
    return info.FileVersion.value_or(QStringLiteral("Unknown version"));
}

QUrl MailToUrl(const QString& email, const TVersionInfo& info)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(email);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
                       QUrl::toPercentEncoding(FileDescriptionText(info) + QLatin1Char(' ') +
                                               FileVersionText(info)));
    query.addQueryItem(QStringLiteral("body"), QString());
    url.setQuery(query);
    return url;
}

TAboutBoxForm ChooseForm(bool asSplash, bool hasLicenseText)
{
    return !asSplash && hasLicenseText ? TAboutBoxForm::WithLicense : TAboutBoxForm::Logo;
}

QPoint CentredTopLeft(const QRect& display, const QSize& window)
{
    // Integer division; a 404x472 window on a 1920x1080 display at the origin goes to (758, 304),
    // and a window larger than the display gets a negative offset.
    return {display.x() + (display.width() - window.width()) / 2,
            display.y() + (display.height() - window.height()) / 2};
}

} // namespace about
