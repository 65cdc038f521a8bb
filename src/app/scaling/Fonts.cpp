#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace app {

namespace {

QString& family()
{
    static QString name;
    return name;
}

} // namespace

void registerApplicationFonts()
{
    // Only the regular face: the free bold face draws lighter and wider than a
    // bold Tahoma, while Qt's emboldened regular face looks right.
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    if (id < 0)
        return;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty())
        family() = families.first();
}

QFont uiFont(int pixelHeightAt96, bool bold)
{
    QFont font;
    if (!family().isEmpty())
        font.setFamily(family());
    else
        font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeightAt96);
    font.setBold(bold);
    return font;
}

} // namespace app
