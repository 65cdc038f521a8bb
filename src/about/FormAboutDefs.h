#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <optional>

// What the about box computes without a window: the strings it takes from the
// program's version information, the e-mail link, the form it shows and
// where it goes on the screen.
namespace about {

// Stands in for the program file's version resource. A value that is absent
// is std::nullopt; no version information at all is both absent.
struct TVersionInfo
{
    std::optional<QString> FileDescription;
    std::optional<QString> FileVersion;
};

// "FileDescription", or the empty text when it is absent.
QString FileDescriptionText(const TVersionInfo& info);
// "FileVersion", or "Unknown version" when it is absent.
QString FileVersionText(const TVersionInfo& info);

// The e-mail link: mailto:<email>?subject=<description> <version>&body=
// (an empty body). The subject is encoded, so a description holding "&" or
// "#" stays in the subject instead of ending it.
QUrl MailToUrl(const QString& email, const TVersionInfo& info);

// The two shapes of the window.
enum class TAboutBoxForm
{
    Logo,        // the logo panel only (splash, and "About..." without a licence)
    WithLicense, // the logo panel, the licence text and "OK"/"Decline" below it
};

// The form for a showing: the splash is always the logo form; "About..."
// shows the licence form only when there is a licence text.
TAboutBoxForm ChooseForm(bool asSplash, bool hasLicenseText);

// The window's design in pixels (the about box is not scaled).
namespace design {
inline constexpr QSize ClientSize{404, 472};
inline constexpr QRect PanelAbout{1, 1, 402, 152};
inline constexpr QRect PanelBotom{1, 154, 402, 284};
inline constexpr int LogoFormClientHeight = 152 + 2;
inline constexpr QRect LabelProgramName{8, 64, 385, 24};
inline constexpr QPoint ShadowOffset{1, 1};
inline constexpr int LabelVersionRight = 389;
inline constexpr int LabelVersionTop = 84;
inline constexpr int LinesRight = 396;
inline constexpr int LabelCopyrightTop = 2;
inline constexpr int LabelHomePageTop = 15;
inline constexpr int LabelEmailTop = 28;
inline constexpr int AdditionalLeft = 6;
inline constexpr int AdditionalTops[3] = {106, 120, 134};
inline constexpr QRect ButtonOk2{324, 123, 72, 23};
inline constexpr QRect ButtonDecline{8, 442, 72, 23};
inline constexpr QRect ButtonOk{324, 442, 72, 23};
} // namespace design

// Top left corner of a window of `window` size centred on `display`, in
// whole pixels.
QPoint CentredTopLeft(const QRect& display, const QSize& window);

} // namespace about
