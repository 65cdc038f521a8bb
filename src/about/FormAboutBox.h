#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace about {

// The about window: the logo panel with the program name, the version, the
// rights line and the links over it; below it the licence panel with its
// buttons. TFormAbout fills it and chooses which part shows.
class TFormAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAboutBox(QWidget* parent = nullptr);

    // The raised bevel around the window (the about form with a licence).
    void setBevel(bool raised);
    bool bevel() const { return FBevel; }
    // Closes the window with a result, announcing it first.
    void done(int result) override;

    QWidget* PanelAbout;
    QLabel* ImageLogo;
    QLabel* LabelProgramNameShadow;
    QLabel* LabelProgramName;
    QLabel* LabelVersion;
    QLabel* LabelCopyright;
    QLabel* LabelHomePage;
    QLabel* LabelEmail;
    QLabel* LabelAdditional1;
    QLabel* LabelAdditional2;
    QLabel* LabelAdditional3;
    QPushButton* ButtonOk2;
    QWidget* PanelBotom;
    QPlainTextEdit* MemoLicense;
    QPushButton* ButtonDecline;
    QPushButton* ButtonOk;

Q_SIGNALS:
    // The window is closing (by "OK", "Decline" or from the program).
    void closing();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FBevel = false;
};

} // namespace about
