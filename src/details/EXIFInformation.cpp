/*
 * Turns parsed Exif data into grouped rows of a DetailsList. AddExifToList first adds a general
 * group with the byte order. Then, in kSectionGroups order, it adds a group for each section that
 * has tags or load errors: a header, a "Loaded cleanly" row, and the rows from that section's
 * adder. Rows binds the list, the data, the locale and one section, so adders only name tags and
 * forms, and a row appears only when its form yields non-empty text. exifWords turns enumerated
 * values into words through lookUp tables. hasExifData and AddNoExifToList cover the cases with
 * nothing to show.
 */
#include "EXIFInformation.h"

#include "details/ValueForms.h"
#include "platform/exif/ExifTags.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace details {

using platform::exif::ByteOrder;
using platform::exif::ExifData;
using platform::exif::LoadError;
using platform::exif::Section;

namespace {

using Words = std::initializer_list<std::pair<int, const char*>>;

// A number listed with an empty text gives no row.
QString lookUp(Words words, qint64 number)
{
    // A linear search where the first matching entry wins. A number missing from the table falls
    // through to forms::unrecognised.
    for (const auto& [n, text] : words)
        if (n == number)
            return QString::fromUtf8(text);
    return forms::unrecognised(number);
}

// Tags read here beyond those the reader names itself.
namespace tag {
// An id only means something within the section it is read from. The Gps ones are read only by
// addGpsRows; FlashEnergy and SubjectLocation are read from Section::Exif.
constexpr quint16 ExposureProgram = 34850;
constexpr quint16 SpectralSensitivity = 34852;
constexpr quint16 CompressedBitsPerPixel = 37122;
constexpr quint16 ApertureValue = 37378;
constexpr quint16 BrightnessValue = 37379;
constexpr quint16 ExposureBiasValue = 37380;
constexpr quint16 MaxApertureValue = 37381;
constexpr quint16 SubjectDistance = 37382;
constexpr quint16 MeteringMode = 37383;
constexpr quint16 LightSource = 37384;
constexpr quint16 RelatedSoundFile = 40964;
constexpr quint16 FlashEnergy = 41483;
constexpr quint16 FocalPlaneXResolution = 41486;
constexpr quint16 FocalPlaneYResolution = 41487;
constexpr quint16 FocalPlaneResolutionUnit = 41488;
constexpr quint16 SubjectLocation = 41492;
constexpr quint16 ExposureIndex = 41493;
constexpr quint16 SensingMethod = 41495;
constexpr quint16 FileSource = 41728;
constexpr quint16 SceneType = 41729;
constexpr quint16 CustomRendered = 41985;
constexpr quint16 WhiteBalance = 41987;
constexpr quint16 DigitalZoomRatio = 41988;
constexpr quint16 FocalLengthIn35mmFilm = 41989;
constexpr quint16 SceneCaptureType = 41990;
constexpr quint16 GainControl = 41991;
constexpr quint16 SubjectDistanceRange = 41996;
constexpr quint16 ImageUniqueId = 42016;
constexpr quint16 OffsetSchema = 59933;
constexpr quint16 GpsSatellites = 8;
constexpr quint16 GpsStatus = 9;
constexpr quint16 GpsMeasureMode = 10;
constexpr quint16 GpsDop = 11;
constexpr quint16 GpsSpeedRef = 12;
constexpr quint16 GpsSpeed = 13;
constexpr quint16 GpsTrackRef = 14;
constexpr quint16 GpsTrack = 15;
constexpr quint16 GpsImgDirectionRef = 16;
constexpr quint16 GpsImgDirection = 17;
constexpr quint16 GpsMapDatum = 18;
constexpr quint16 GpsDestLatitudeRef = 19;
constexpr quint16 GpsDestLatitude = 20;
constexpr quint16 GpsDestLongitudeRef = 21;
constexpr quint16 GpsDestLongitude = 22;
constexpr quint16 GpsDestBearingRef = 23;
constexpr quint16 GpsDestBearing = 24;
constexpr quint16 GpsDestDistanceRef = 25;
constexpr quint16 GpsDestDistance = 26;
constexpr quint16 GpsDifferential = 30;
} // namespace tag

namespace tags = platform::exif::tags;

// The rows of one group: each adder reads its tag from the group's section
// and adds a row only when the form gives a text.
class Rows
{
public:
    // Holds references only, so it must not outlive the list, data or locale. AddExifToList keeps
    // it as a local for a single group.
    Rows(DetailsList& list, const ExifData& exif, const QLocale& locale, Section section)
        : m_list(list), m_exif(exif), m_locale(locale), m_section(section)
    {}

    void add(const char* caption, const std::optional<QString>& value)
    {
        // Both nullopt and empty text give no row. So does a table entry with empty words, such as
        // Orientation 0.
        if (value && !value->isEmpty())
            m_list.addRow(QString::fromUtf8(caption), *value);
    }
    // Unlike add, this always adds a row.
    void yesNo(const char* caption, bool yes)
    {
        m_list.addRow(QString::fromUtf8(caption),
                      yes ? QStringLiteral("Yes") : QStringLiteral("No"));
    }

    // The overload with an explicit section lets a group read a tag from another section, as the
    // Main group's Comments fallback does.
    std::optional<QString> text(quint16 id, Section section) const
    {
        return m_exif.text(section, id);
    }
    std::optional<QString> text(quint16 id) const { return text(id, m_section); }

    std::optional<qint64> number(quint16 id) const { return m_exif.integer(m_section, id); }

    // "%g %s": the number, a blank and the suffix, which may be empty.
    std::optional<QString> unsignedRational(quint16 id, const QString& suffix = {}) const
    {
        const auto r = m_exif.unsignedRational(m_section, id);
        if (!r || r->denominator == 0)
            return std::nullopt;
        return general(*r->toDouble()) + u' ' + suffix;
    }
    std::optional<QString> signedRational(quint16 id) const
    {
        const auto r = m_exif.signedRational(m_section, id);
        // The same rule as unsignedRational, but without a suffix.
        if (!r || r->denominator == 0)
            return std::nullopt;
        return general(*r->toDouble());
    }
    // Decimal digits; absent and 0 give no row.
    std::optional<QString> integer(quint16 id) const
    {
        const auto n = number(id);
        if (!n || *n == 0)
            return std::nullopt;
        return QString::number(*n);
    }
    std::optional<QString> dateTime(quint16 id) const
    {
        const auto d = m_exif.dateTime(m_section, id);
        // std::optional deduces optional<QString> from the text, so both branches have the same
        // type.
        return d ? std::optional(forms::dateTimeText(*d, m_locale)) : std::nullopt;
    }
    std::optional<QString> version(quint16 id) const
    {
        const auto v = m_exif.version(m_section, id);
        // A major version of 0 gives no row. The locale's decimal point separates the parts, with
        // '.' used when the locale gives none.
        if (!v || v->major == 0)
            return std::nullopt;
        const QString point = m_locale.decimalPoint();
        return v->toString(point.isEmpty() ? QChar(u'.') : point.front());
    }
    // Tables of 16-bit tags take a stored 65535 for an absent tag.
    std::optional<QString> enumerated(quint16 id, ExifTable table, bool sixteenBit = true) const
    {
        // Callers pass false for Orientation, FileSource and SceneType. For the others, a stored
        // 65535 gives no row, while a value such as 255 for LightSource is looked up ("Other").
        const auto n = number(id);
        if (!n || (sixteenBit && *n == 65535))
            return std::nullopt;
        return exifWords(table, *n);
    }
    std::optional<QString> resolution(quint16 x, quint16 y, quint16 unit) const
    {
        const auto rx = m_exif.unsignedRational(m_section, x);
        const auto ry = m_exif.unsignedRational(m_section, y);
        // Both axes are needed. A missing unit is read as 0, and ResolutionUnit words for anything
        // but 2 or 3 are empty, so the text then ends in a blank.
        if (!rx || !ry)
            return std::nullopt;
        const auto u = number(unit);
        return general(rx->toDouble().value_or(0)) + QStringLiteral(" x ") +
               general(ry->toDouble().value_or(0)) + u' ' +
               exifWords(ExifTable::ResolutionUnit, u.value_or(0));
    }
    // The first letter of a reference tag, upper case; null when none.
    QChar reference(quint16 id) const
    {
        const auto t = text(id);
        // The null QChar matches no case in the callers' switches, so an absent or empty reference
        // adds no row or falls back to their default word.
        return t && !t->isEmpty() ? t->front().toUpper() : QChar();
    }
    std::optional<QString> coordinate(quint16 id, quint16 referenceId) const
    {
        double part[3];
        // Components 0, 1 and 2 are degrees, minutes and seconds, and any missing one gives no
        // row. For example, 51/1, 30/1 and 1234/100 with reference "n" give general's texts for
        // 51, 30 and 12.34, then "seconds north". The reference is upper-cased, so lower case also
        // matches.
        for (quint32 i = 0; i < 3; ++i) {
            const auto r = m_exif.unsignedRational(m_section, id, i);
            if (!r)
                return std::nullopt;
            part[i] = r->toDouble().value_or(0);
        }
        QString direction;
        // An unknown or absent reference leaves the direction empty, but the row is still added.
        switch (reference(referenceId).unicode()) {
        case u'N':
            direction = QStringLiteral("north");
            break;
        case u'S':
            direction = QStringLiteral("south");
            break;
        case u'E':
            direction = QStringLiteral("east");
            break;
        case u'W':
            direction = QStringLiteral("west");
            break;
        }
        return general(part[0]) + QStringLiteral("°, ") + general(part[1]) +
               QStringLiteral(" minutes and ") + general(part[2]) + QStringLiteral(" seconds ") +
               direction;
    }
    std::optional<QString> bearing(quint16 id, quint16 referenceId) const
    {
        // Only 'M' gives magnetic north; any other reference, including an absent one, gives true
        // north.
        return unsignedRational(id, reference(referenceId) == u'M'
                                        ? QStringLiteral("magnetic north")
                                        : QStringLiteral("true north"));
    }

    QString general(double value) const { return forms::general(value, m_locale); }
    const ExifData& exif() const { return m_exif; }
    const QLocale& locale() const { return m_locale; }

private:
    DetailsList& m_list;
    const ExifData& m_exif;
    const QLocale& m_locale;
    Section m_section;
};

void addMainRows(Rows& r)
{
    r.add("Camera make", r.text(tags::Make));
    r.add("Camera model", r.text(tags::Model));
    r.add("Software", r.text(tags::Software));
    r.add("Date/time", r.dateTime(tags::DateTime));
    r.add("Image description", r.text(tags::ImageDescription));
    r.add("Copyright", r.text(tags::Copyright));
    r.add("Orientation", r.enumerated(tags::Orientation, ExifTable::Orientation, false));
    r.add("Resolution", r.resolution(tags::XResolution, tags::YResolution, tags::ResolutionUnit));
    const auto author = r.text(tags::XpAuthor);
    // Author prefers XpAuthor and falls back to Artist when XpAuthor is absent or empty.
    r.add("Author", author && !author->isEmpty() ? author : r.text(tags::Artist));
    const auto comments = r.text(tags::XpComment);
    // The fallback reads UserComment from the Exif section even though this group is Main.
    r.add("Comments",
          comments && !comments->isEmpty() ? comments : r.text(tags::UserComment, Section::Exif));
    r.add("Keywords", r.text(tags::XpKeywords));
    r.add("Subject", r.text(tags::XpSubject));
    r.add("Title", r.text(tags::XpTitle));
}

void addFlashRows(Rows& r)
{
    const ExifData& exif = r.exif();
    // The flash rows appear only when Flash or FlashEnergy is present. With only FlashEnergy
    // present, flash reads as 0, which gives "Flash present" Yes, "Flash fired" No and no mode
    // row.
    if (!exif.contains(Section::Exif, tags::Flash) &&
        !exif.contains(Section::Exif, tag::FlashEnergy))
        return;
    const qint64 flash = r.number(tags::Flash).value_or(0);
    r.yesNo("Flash present", (flash & 0x20) == 0);
    // Bits 3 and 4 pick the mode, and 0 adds no row. For example, flash 25 (0x19): (25>>3)&3 is 3,
    // giving Auto; bit 0 is set, so fired is Yes; (25>>1)&3 is 0, giving "No detection function";
    // bits 0x20 and 0x40 are clear, so present is Yes and red eye is No.
    switch ((flash >> 3) & 3) {
    case 1:
        r.add("Flash mode", QStringLiteral("Compulsory fire"));
        break;
    case 2:
        r.add("Flash mode", QStringLiteral("Compulsory suppression"));
        break;
    case 3:
        r.add("Flash mode", QStringLiteral("Auto"));
        break;
    }
    r.yesNo("Flash fired", (flash & 0x01) != 0);
    r.yesNo("Flash red eye reduction", (flash & 0x40) != 0);
    r.add("Flash strobe energy", r.unsignedRational(tag::FlashEnergy));
    // The index comes from two bits, so it is always 0 to 3 and stays inside the array.
    const char* light[] = {"No detection function", "No detection function", "Undetected",
                           "Detected"};
    r.add("Flash strobe light", QString::fromUtf8(light[(flash >> 1) & 3]));
}

// 1000 / 2^Tv milliseconds, from the APEX shutter speed value Tv.
std::optional<QString> shutterSpeed(const Rows& r)
{
    const auto tv = r.exif().signedRational(Section::Exif, tags::ShutterSpeedValue);
    if (!tv || tv->denominator == 0)
        return std::nullopt;
    // For example, Tv 8 gives 1000/256 = 3.90625, which is passed to general with 4 as its
    // precision. A large negative Tv overflows to infinity and a large positive one underflows to
    // 0; both give no row.
    const double ms = 1000.0 / std::pow(2.0, *tv->toDouble());
    if (ms == 0.0 || !std::isfinite(ms))
        return std::nullopt;
    return forms::general(ms, r.locale(), 4) + QStringLiteral(" milliseconds");
}

std::optional<QString> subjectLocation(const Rows& r)
{
    // Components 0 and 1 of one tag are read. Each is cast to qint16, so a stored 65535 shows as
    // -1.
    const auto x = r.exif().integer(Section::Exif, tag::SubjectLocation, 0);
    const auto y = r.exif().integer(Section::Exif, tag::SubjectLocation, 1);
    if (!x || !y)
        return std::nullopt;
    return QStringLiteral("(%1, %2)").arg(qint16(*x)).arg(qint16(*y));
}

void addExifRows(Rows& r)
{
    r.add("Exif version", r.version(tags::ExifVersion));
    r.add("Aperture value", r.unsignedRational(tag::ApertureValue));
    r.add("Brightness value", r.signedRational(tag::BrightnessValue));
    // Only 1 and 65535 give a colour space row; any other value gives none.
    if (const auto space = r.number(tags::ColorSpace)) {
        if (*space == 1)
            r.add("Colour space", QStringLiteral("RGB"));
        else if (*space == 65535)
            r.add("Colour space", QStringLiteral("Uncalibrated"));
    }
    r.add("Compressed bits per pixel", r.unsignedRational(tag::CompressedBitsPerPixel));
    r.add("Date/time original", r.dateTime(tags::DateTimeOriginal));
    r.add("Date/time digitised", r.dateTime(tags::DateTimeDigitized));
    r.add("Digital zoom ratio", r.unsignedRational(tag::DigitalZoomRatio));
    r.add("Exif image width", r.integer(tags::PixelXDimension));
    r.add("Exif image height", r.integer(tags::PixelYDimension));
    r.add("Exposure programme", r.enumerated(tag::ExposureProgram, ExifTable::ExposureProgramme));
    r.add("Exposure time", r.unsignedRational(tags::ExposureTime, QStringLiteral("seconds")));
    r.add("Exposure index", r.unsignedRational(tag::ExposureIndex));
    r.add("Exposure bias value", r.signedRational(tag::ExposureBiasValue));
    r.add("File source", r.enumerated(tag::FileSource, ExifTable::FileSource, false));
    // The flash rows are added here, so they sit between "File source" and "F number" in the list.
    addFlashRows(r);
    r.add("F number", r.unsignedRational(tags::FNumber));
    r.add("Focal length", r.unsignedRational(tags::FocalLength));
    r.add("Focal length in 35mm film", r.integer(tag::FocalLengthIn35mmFilm));
    r.add("Focal plane resolution",
          r.resolution(tag::FocalPlaneXResolution, tag::FocalPlaneYResolution,
                       tag::FocalPlaneResolutionUnit));
    r.add("Gain control", r.enumerated(tag::GainControl, ExifTable::GainControl));
    r.add("Image unique ID", r.text(tag::ImageUniqueId));
    // ExifData builds this text itself; add skips it when it is absent or empty.
    r.add("ISO speed rating(s)", r.exif().isoSpeedRatings());
    r.add("Light source", r.enumerated(tag::LightSource, ExifTable::LightSource));
    r.add("MakerNote data offset", r.integer(tag::OffsetSchema));
    r.add("Max aperture value", r.unsignedRational(tag::MaxApertureValue));
    r.add("Metering mode", r.enumerated(tag::MeteringMode, ExifTable::MeteringMode));
    r.add("Related sound file", r.text(tag::RelatedSoundFile));
    r.add("Rendering", r.enumerated(tag::CustomRendered, ExifTable::Rendering));
    r.add("Scene capture type", r.enumerated(tag::SceneCaptureType, ExifTable::SceneCaptureType));
    r.add("Scene type", r.enumerated(tag::SceneType, ExifTable::SceneType, false));
    r.add("Sensing method", r.enumerated(tag::SensingMethod, ExifTable::SensingMethod));
    r.add("Shutter speed", shutterSpeed(r));
    r.add("Subject distance", r.unsignedRational(tag::SubjectDistance));
    r.add("Spectral sensitivity", r.text(tag::SpectralSensitivity));
    r.add("Subject distance range",
          r.enumerated(tag::SubjectDistanceRange, ExifTable::SubjectDistanceRange));
    r.add("Subject location", subjectLocation(r));
    r.add("White balance mode", r.enumerated(tag::WhiteBalance, ExifTable::WhiteBalance));
}

void addInteropRows(Rows& r)
{
    r.add("Interoperability type", r.text(tags::InteropIndex));
    r.add("Interoperability version", r.version(tags::InteropVersion));
}

void addGpsRows(Rows& r)
{
    r.add("GPS version", r.version(tags::GpsVersionId));
    // ExifData supplies the combined GPS date and time; no row is added when it has none.
    if (const auto when = r.exif().gpsDateTime())
        r.add("GPS date/time (UTC)", forms::dateTimeText(*when, r.locale()));
    r.add("GPS latitude", r.coordinate(tags::GpsLatitude, tags::GpsLatitudeRef));
    r.add("GPS longitude", r.coordinate(tags::GpsLongitude, tags::GpsLongitudeRef));
    // A reference other than 0 or 1, or no reference, leaves the suffix as "metres " alone.
    QString sea = QStringLiteral("metres ");
    if (const auto ref = r.number(tags::GpsAltitudeRef)) {
        if (*ref == 0)
            sea += QStringLiteral("above sea level");
        else if (*ref == 1)
            sea += QStringLiteral("below sea level");
    }
    r.add("GPS altitude", r.unsignedRational(tags::GpsAltitude, sea));
    r.add("GPS satellites", r.text(tag::GpsSatellites));
    // Matches the first letter of the status, upper-cased; any other letter adds no row.
    switch (r.reference(tag::GpsStatus).unicode()) {
    case u'A':
        r.add("GPS status", QStringLiteral("Measurement active/in progress"));
        break;
    case u'V':
        r.add("GPS status", QStringLiteral("Measurement void/in interop"));
        break;
    }
    switch (r.reference(tag::GpsMeasureMode).unicode()) {
    case u'2':
        r.add("GPS measure mode", QStringLiteral("2D"));
        break;
    case u'3':
        r.add("GPS measure mode", QStringLiteral("3D"));
        break;
    }
    r.add("GPS DOP", r.unsignedRational(tag::GpsDop));
    const QChar speedRef = r.reference(tag::GpsSpeedRef);
    // M gives mph and N gives knots; any other reference, including none, gives km/h.
    r.add("GPS speed",
          r.unsignedRational(tag::GpsSpeed, speedRef == u'M'   ? QStringLiteral("mph")
                                            : speedRef == u'N' ? QStringLiteral("knots")
                                                               : QStringLiteral("km/h")));
    r.add("GPS track", r.bearing(tag::GpsTrack, tag::GpsTrackRef));
    r.add("GPS image direction", r.bearing(tag::GpsImgDirection, tag::GpsImgDirectionRef));
    r.add("GPS map datum", r.text(tag::GpsMapDatum));
    r.add("GPS destination latitude", r.coordinate(tag::GpsDestLatitude, tag::GpsDestLatitudeRef));
    r.add("GPS destination longitude",
          r.coordinate(tag::GpsDestLongitude, tag::GpsDestLongitudeRef));
    r.add("GPS destination bearing", r.bearing(tag::GpsDestBearing, tag::GpsDestBearingRef));
    const QChar distanceRef = r.reference(tag::GpsDestDistanceRef);
    r.add("GPS destination distance",
          r.unsignedRational(tag::GpsDestDistance, distanceRef == u'M' ? QStringLiteral("miles")
                                                   : distanceRef == u'N'
                                                       ? QStringLiteral("knots")
                                                       : QStringLiteral("kilometres")));
    r.add("GPS differential", r.enumerated(tag::GpsDifferential, ExifTable::GpsDifferential));
}

void addThumbnailRows(Rows& r)
{
    // The same tag ids as the Main group, read from the Thumbnail section because this Rows is
    // bound to it.
    r.add("Thumbnail orientation", r.enumerated(tags::Orientation, ExifTable::Orientation, false));
    r.add("Thumbnail resolution",
          r.resolution(tags::XResolution, tags::YResolution, tags::ResolutionUnit));
}

struct SectionGroup
{
    Section section;
    const char* name;
    void (*addRows)(Rows&);
};

// The order of this array is the order of the groups in the list.
constexpr std::array<SectionGroup, 5> kSectionGroups = {{
    {Section::Main, "Main IFD", addMainRows},
    {Section::Exif, "Exif sub-IFD", addExifRows},
    {Section::Interop, "Interoperability sub-IFD", addInteropRows},
    {Section::Gps, "GPS sub-IFD", addGpsRows},
    {Section::Thumbnail, "Thumbnail IFD", addThumbnailRows},
}};

// "EXIF " and the section's name, less a leading "EXIF" and the character
// after it.
QString groupHeader(const QString& name)
{
    // "Exif sub-IFD" starts with "EXIF" regardless of case, so mid(5) leaves "sub-IFD" and the
    // result is "EXIF sub-IFD". "Main IFD" becomes "EXIF Main IFD".
    const QString rest =
        name.startsWith(QStringLiteral("EXIF"), Qt::CaseInsensitive) ? name.mid(5) : name;
    return QStringLiteral("EXIF ") + rest;
}

QString loadedCleanly(const ExifData& exif, Section section)
{
    // Each problem is added with a leading ", ", and mid(1) drops only the first comma. For
    // example, two errors give "No: bad IFD offset, bad tag count".
    QString damage;
    const auto errors = exif.loadErrors(section);
    if (errors.testFlag(LoadError::BadDirectoryOffset))
        damage += QStringLiteral(", bad IFD offset");
    if (errors.testFlag(LoadError::BadTagCount))
        damage += QStringLiteral(", bad tag count");
    if (errors.testFlag(LoadError::BadTagHeaders))
        damage += QStringLiteral(", one or more bad tag headers");
    // The thumbnail section also reports damage when its image could not be located.
    if (section == Section::Thumbnail && !exif.thumbnailLocated())
        damage += QStringLiteral(", bad image offset");
    return damage.isEmpty() ? QStringLiteral("Yes") : QStringLiteral("No:") + damage.mid(1);
}

} // namespace

QString exifWords(ExifTable table, qint64 number)
{
    // Every listed table returns from its case. The call after the switch is reached only for a
    // value that is not one of these enumerators.
    switch (table) {
    case ExifTable::Orientation:
        // Orientation 0 maps to empty words, so add gives it no row.
        return lookUp({{0, ""},
                       {1, "Normal"},
                       {2, "Mirror horizontal"},
                       {3, "Rotate 180°"},
                       {4, "Mirror vertical"},
                       {5, "Mirrow horizontal and rotate 270°"},
                       {6, "Rotate 90°"},
                       {7, "Mirror hotizontal and rotate 90°"},
                       {8, "Rotate 270°"}},
                      number);
    case ExifTable::ExposureProgramme:
        return lookUp({{0, "Undefined"},
                       {1, "Manual"},
                       {2, "Normal"},
                       {3, "Aperture priority"},
                       {4, "Shutter priority"},
                       {5, "Creative"},
                       {6, "Action"},
                       {7, "Portrait"},
                       {8, "Landscape"}},
                      number);
    case ExifTable::FileSource:
        return lookUp(
            {{0, ""}, {1, "Film scanner"}, {2, "Reflection print scanner"}, {3, "Digital camera"}},
            number);
    case ExifTable::GainControl:
        return lookUp({{0, "None"},
                       {1, "Low gain up"},
                       {2, "High gain up"},
                       {3, "Low gain down"},
                       {4, "High gain down"}},
                      number);
    case ExifTable::LightSource:
        return lookUp({{0, "Unknown"},
                       {1, "Daylight"},
                       {2, "Fluorescent"},
                       {3, "Tungsten"},
                       {4, "Flash"},
                       {9, "Fine weather"},
                       {10, "Cloudy weather"},
                       {11, "Shade"},
                       {12, "Daylight fluorescent"},
                       {13, "DayWhite fluorescent"},
                       {14, "Cool white fluorescent"},
                       {15, "White fluorescent"},
                       {17, "Standard light A"},
                       {18, "Standard light B"},
                       {19, "Standard light C"},
                       {20, "D55"},
                       {21, "D65"},
                       {22, "D75"},
                       {23, "D50"},
                       {24, "ISO studio tungsten"},
                       {255, "Other"}},
                      number);
    case ExifTable::MeteringMode:
        return lookUp({{0, "Unknown"},
                       {1, "Average"},
                       {2, "Centre weighted average"},
                       {3, "Spot"},
                       {4, "Multiple spot"},
                       {5, "Pattern"},
                       {6, "Partial"}},
                      number);
    case ExifTable::Rendering:
        return lookUp({{0, "Normal"}, {1, "Custom"}}, number);
    case ExifTable::SceneCaptureType:
        return lookUp({{0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "NightScene"}},
                      number);
    case ExifTable::SceneType:
        return lookUp({{0, ""}, {1, "Directly photographed"}}, number);
    case ExifTable::SensingMethod:
        // This table has no entry for 0 or 6, so those values give forms::unrecognised text.
        return lookUp({{1, "Monochrome"},
                       {2, "One chip"},
                       {3, "Two chip"},
                       {4, "ThreeChip"},
                       {5, "Colour sequential"},
                       {7, "Trilinear"},
                       {8, "Colour sequential linear"}},
                      number);
    case ExifTable::SubjectDistanceRange:
        return lookUp({{0, "Unknown"}, {1, "Macro"}, {2, "Close"}, {3, "Distant"}}, number);
    case ExifTable::WhiteBalance:
        return lookUp({{0, "Auto"}, {1, "Manual"}}, number);
    case ExifTable::GpsDifferential:
        return lookUp({{0, "Without correction"}, {1, "Correction applied"}}, number);
    case ExifTable::ResolutionUnit:
        // Unlike the tables, an unknown unit gives empty text rather than the unrecognised form.
        return number == 2   ? QStringLiteral("inches")
               : number == 3 ? QStringLiteral("centimetres")
                             : QString();
    }
    return forms::unrecognised(number);
}

bool hasExifData(const std::optional<ExifData>& exif)
{
    // Data that is empty but has load errors in any section still counts, so its damage gets
    // reported.
    if (!exif)
        return false;
    if (!exif->isEmpty())
        return true;
    for (Section section : platform::exif::kSections)
        if (exif->loadErrors(section))
            return true;
    return false;
}

void AddExifToList(DetailsList& list, const ExifData& exif, const QLocale& locale)
{
    list.addGroup(QStringLiteral("EXIF General"));
    // Any byte order other than little-endian is shown as Motorola.
    list.addRow(QStringLiteral("Byte order"), exif.byteOrder() == ByteOrder::LittleEndian
                                                  ? QStringLiteral("Intel (small endian)")
                                                  : QStringLiteral("Motorola (big endian)"));
    for (const SectionGroup& group : kSectionGroups) {
        // A section is skipped only when it has no tags and no load errors.
        if (exif.tagCount(group.section) == 0 && !exif.loadErrors(group.section))
            continue;
        list.addGroup(groupHeader(QString::fromLatin1(group.name)));
        list.addRow(QStringLiteral("Loaded cleanly"), loadedCleanly(exif, group.section));
        // A new Rows is made for each group, bound to that group's section.
        Rows rows(list, exif, locale, group.section);
        group.addRows(rows);
    }
}

void AddNoExifToList(DetailsList& list)
{
    // A single group with one caption-only row, used when a file has no Exif data.
    list.addGroup(QStringLiteral("EXIF details"));
    list.addRow(QStringLiteral("No Exif metadata found."));
}

} // namespace details
