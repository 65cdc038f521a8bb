#pragma once

#include "app/settings/ProgramSettings.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace app {

// Colours as the configuration file keeps them: 0x00BBGGRR. A value with the
// high byte 0x80 names a system colour by its index in the low byte (files
// written elsewhere may hold one); it resolves to the application palette.
QColor colorFromStored(int value);
int storedFromColor(const QColor& color);

// Style bits of the configuration file: 1 bold, 2 italic, 4 underline,
// 8 strike-out.
int fontStyleBits(const QFont& font);
void setFontStyleBits(QFont& font, int bits);

// The watermark's font dialog. It holds the chosen font (face, size in
// points, style) and colour between runs; Execute() shows the dialog starting
// from them and keeps the choice when the user accepts it.
class TFontDialogWatermark
{
public:
    QFont Font;
    // 0x00BBGGRR, as stored.
    int Color = 0xFFFFFF;

    // True when the user accepted a font.
    bool Execute(QWidget* parent);

    // Replaces the dialog (tests): gets the held font and colour, changes
    // them and returns true for a choice, or returns false for Cancel. An
    // empty function restores the real dialog.
    using Hook = std::function<bool(QFont& font, int& color)>;
    static void setHook(Hook hook);
};

// The settings dialog. It is created once at start, stays alive hidden and is
// shown modally on request. It edits a copy of the running settings and
// hands it back through settingsApplied() however it closes: OK saves it,
// Cancel re-reads the file first, closing by the title bar keeps the edited
// values for this run unsaved.
class TFormSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSettings(QWidget* owner);
    ~TFormSettings() override;

    // The settings as the controls hold them, and the controls set to `settings`.
    ProgramSettings values() const;
    void setValues(const ProgramSettings& settings);
    void done(int result) override;

    void PopulateAvailableDisplays();
    // Reads the configuration file into the controls; never creates the file.
    void LoadSettings();
    // Creates the file when it is missing, then writes every key. Throws
    // std::runtime_error when the file cannot be written.
    void SaveSettings();

    void ButtonOKClick();
    void ButtonCancelClick();
    void ButtonWatermarkFontClick();
    void UpdateSlideshowControls();
    void UpdateWatermarkingControls();

    QGroupBox* GroupBoxSettings;

    QGroupBox* GroupBoxJPEGCompression; // " Slide show: "
    QRadioButton* RadioButtonSlideShowAutomaticAdvance;
    QRadioButton* RadioButtonSlideshowManualAdvance;
    QLabel* LabelSlideshowInterval;
    QSpinBox* SpinEditSlideshowInterval;
    QLabel* LabelSeconds;
    QLabel* LabelUseDisplay;
    QComboBox* ComboBoxDisplay;
    QCheckBox* CheckBoxSelectOnAdvance;
    QCheckBox* CheckBoxFade;
    QCheckBox* CheckBoxRemoteKeysInMainWindow;
    QCheckBox* CheckBoxAnimationsFinish;
    QCheckBox* CheckBoxBlankPicture;
    QLineEdit* EditBlankPicture;
    QPushButton* ButtonBlankPicture;

    QGroupBox* GroupBoxWatermarking;
    QCheckBox* CheckBoxUseWatermarking;
    QLabel* LabelFontSelect;
    QPushButton* ButtonWatermarkFont;
    QCheckBox* CheckBoxWatermarkShadow;
    QLabel* LabelXOffset;
    QSpinBox* SpinEditWatermarkXOffset;
    QLabel* LabelMultiplier;
    QSpinBox* SpinEditFontSizeMultiplier;
    QLabel* LabelYOffset;
    QSpinBox* SpinEditWatermarkYOffset;
    QLabel* LabelWatermarkPosition;
    QComboBox* ComboBoxWatermarkPosition;
    QLabel* LabelFileNameIDStart;
    QSpinBox* SpinEditTextOffsetStart;
    QLabel* LabelFileNameIDLength;
    QSpinBox* SpinEditTextLength;
    QLabel* LabelCharacters;

    QGroupBox* GroupBoxThumbnails;
    QLabel* LabelThumbnailDimensions;
    QSpinBox* SpinEditThumbnailsWidth;
    QLabel* LabelThumbnailsBy;
    QSpinBox* SpinEditThumbnailsHeight;
    QLabel* LabelThumbnailsRestart;
    QCheckBox* CheckBoxDesktopThumbnailCache;

    QGroupBox* GroupBoxUserInterface;
    QLabel* LabelDisplayScaling;
    QComboBox* ComboBoxDisplayScaling;
    QLabel* LabelDisplayScalingRestart;

    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    TFontDialogWatermark FontDialogWatermark;

Q_SIGNALS:
    void settingsApplied(const app::ProgramSettings& settings);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void FormCreate();

    // Scaled at creation: then the dialog opens in the middle of the screen.
    bool FCentreOnScreen = false;
    // The name of the display chosen in ComboBoxDisplay.
    QString FDisplayName;
};

// The settings dialog of the running program; null before it is created and
// after it is destroyed.
TFormSettings* FormSettings();

// Keeps the slideshow's display, chosen elsewhere than in the dialog (the
// swap command), in the configuration file: its index + 1 and its name.
void storeDisplayChoice(int index, const QString& name);

} // namespace app
