/*
 * Registers two font files with the application and remembers the family of the first one that
 * loads. uiFont then uses that family, and falls back to a sans-serif style hint when no file
 * loaded.
 */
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
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        // Only the first file that loads sets the family. Later files are still registered but do
        // not change it.
        if (id >= 0 && family().isEmpty()) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family() = families.first();
        }
    }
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
