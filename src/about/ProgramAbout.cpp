#include "ProgramAbout.h"

#include "about/FormAbout.h"

namespace about {

TFormAbout* CreateProgramAbout(QObject* owner, const TVersionInfo& versionInfo)
{
    auto* about = new TFormAbout(owner);
    about->ProgramName = QStringLiteral("Vistrello");
    about->Copyright = QStringLiteral("Copyright \u00a9 2026 Morvane");
    about->HomePage = QStringLiteral("https://www.morvane.example/");
    about->Email = QStringLiteral("vistrello@morvane.example");
    // What the program is built on, one line and one web page each; giflib
    // shares the picture decoders' line.
    about->AdditionalLine1 = QStringLiteral("Built with Qt");
    about->AdditionalURL1 = QStringLiteral("https://www.qt.io/");
    about->AdditionalLine2 = QStringLiteral("Pictures decoded with FreeImage and giflib");
    about->AdditionalURL2 = QStringLiteral("https://freeimage.sourceforge.io/");
    about->AdditionalLine3 = QStringLiteral("File information by MediaInfo");
    about->AdditionalURL3 = QStringLiteral("https://mediaarea.net/en/MediaInfo");
    QFont name(QStringLiteral("Tahoma"));
    name.setStyleHint(QFont::SansSerif);
    name.setPixelSize(19);
    name.setBold(true);
    about->FontProgramName = name;
    about->FontProgramNameColor = Qt::white;
    about->FontLinksColorHot = Qt::yellow;
    about->Logo400x150 = QPixmap(QStringLiteral(":/logo/logo.png"));
    about->VersionInfo = versionInfo;
    // The label under the name carries the program's own version; without
    // one it stays empty rather than showing a placeholder.
    if (versionInfo.FileVersion)
        about->VersionString = QStringLiteral("Version ") + *versionInfo.FileVersion;
    return about;
}

} // namespace about
