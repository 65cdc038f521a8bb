#pragma once

#include "about/FormAboutDefs.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <memory>

class QLabel;
class QWidget;

namespace about {

class TFormAboutBox;

// The about box's settings and its window. The window is made at the first
// Show or ShowModal and kept, hidden between showings, until this component
// is destroyed.
class TFormAbout : public QObject
{
    Q_OBJECT
public:
    explicit TFormAbout(QObject* owner = nullptr);
    ~TFormAbout() override;

    // Shows the logo form (asSplash) or the about form without waiting.
    void Show(bool AsSplash);
    // Shows the chosen form modally; the window's result, 0 when anything failed.
    int ShowModal(bool AsSplash);
    // Closes the window when it exists.
    void Close();

    // The window; null before the first showing.
    TFormAboutBox* window() const { return FormAboutBox.get(); }

    // Settings. An empty ProgramName shows the version information's
    // description in its place.
    QString ProgramName;
    QString Copyright;
    QString HomePage;
    QString Email;
    QString AdditionalLine1, AdditionalLine2, AdditionalLine3;
    QString AdditionalURL1, AdditionalURL2, AdditionalURL3;
    QStringList LicenseText;
    QPixmap Logo400x150;
    QFont FontProgramName;
    QColor FontProgramNameColor{192, 192, 192};
    QString VersionString;
    QColor FontLinksColor{192, 192, 192};
    QColor FontLinksColorHot;
    QColor FontVersionColor{Qt::white};
    bool DisplayProgramName = true;
    bool DisplayDeclineButton = true;
    // The program's version information (its description and version).
    TVersionInfo VersionInfo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare(bool asSplash);
    void applyForm(bool asSplash);
    void fill();
    // The address a click on the label opens; empty when it is no link.
    QUrl linkOf(const QLabel* label) const;
    void setLineColour(QLabel* label, const QColor& colour);
    void restoreLineColours();

    std::unique_ptr<TFormAboutBox> FormAboutBox;
};

} // namespace about
