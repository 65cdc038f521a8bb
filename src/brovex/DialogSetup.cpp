/*
 * Copies the caller's parameter record into a DialogSetup. Each text is read through textOf with a
 * length cap, and leading dots are cut off the default extension. The filter text is split into
 * description and pattern pairs. AdditionalParameters is read as "name=value" lines, which can set
 * the scaling and the two button captions.
 */
#include "DialogSetup.h"

#include "brovex/BrovexSettingsKey.h"
#include "platform/MulDiv.h"

namespace brovex {

int DialogSetup::scaled(int valueAt96) const
{
    // valueAt96 * uiScaling / 96. For example, at uiScaling 144 a length of 8 becomes 12.
    return platform::MulDiv(valueAt96, uiScaling, 96);
}

QString textOf(const char16_t* text, qsizetype limit)
{
    if (!text)
        return {};
    qsizetype n = 0;
    while (n < limit && text[n] != 0)
        ++n;
    return QString::fromUtf16(text, n);
}

std::vector<Filter> parseFilters(const QString& text)
{
    std::vector<Filter> filters;
    const QStringList parts = text.split(u'|');
    // Parts are taken in pairs. "a|*.a|b" splits into three parts, and the lone "b" has no
    // partner, so it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        Filter f;
        f.description = parts[i].trimmed();
        for (const QString& p : parts[i + 1].split(u';')) {
            const QString pattern = p.trimmed();
            // Duplicates are compared case-insensitively, and the first spelling is kept.
            if (!pattern.isEmpty() && !f.patterns.contains(pattern, Qt::CaseInsensitive))
                f.patterns << pattern;
        }
        if (!f.patterns.isEmpty())
            filters.push_back(std::move(f));
    }
    return filters;
}

DialogSetup readDialogSetup(const TOpenDialogParams& params, DialogType type)
{
    DialogSetup s;
    s.type = type;
    s.defaultExt = textOf(params.DefaultExt);
    // "..txt" becomes "txt".
    while (s.defaultExt.startsWith(u'.'))
        s.defaultExt.remove(0, 1);
    s.fileName = textOf(params.FileName);
    s.options = params.Options;
    s.optionsEx = params.OptionsEx;
    s.filters = parseFilters(textOf(params.Filters));
    s.filterIndex = params.FilterIndex;
    s.initialDir = textOf(params.InitialDir);
    s.title = textOf(params.Title);
    s.settingsKey = settingsKey(params.DialogGUID);

    const QStringList lines = textOf(params.AdditionalParameters).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines with no '=' and lines whose '=' comes first, which would give an empty name.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        // Only the scaling value is trimmed; captions keep their spaces.
        const QString value = line.mid(eq + 1);
        if (name.compare(QLatin1String("UIDPIScaling"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int dpi = value.trimmed().toInt(&ok);
            if (ok && dpi >= 48 && dpi <= 480)
                s.uiScaling = dpi;
        } else if (name.compare(QLatin1String("OpenButtonCaption"), Qt::CaseInsensitive) == 0) {
            s.openButtonCaption = value;
        } else if (name.compare(QLatin1String("OpenAllButtonCaption"), Qt::CaseInsensitive) == 0) {
            s.openAllButtonCaption = value;
        }
    }
    // An empty OpenButtonCaption given in the record also falls back to the default here.
    if (s.openButtonCaption.isEmpty())
        s.openButtonCaption = type == DialogSave     ? QStringLiteral("Save")
                              : type == DialogFolder ? QStringLiteral("Select folder")
                                                     : QStringLiteral("Open");
    return s;
}

} // namespace brovex
