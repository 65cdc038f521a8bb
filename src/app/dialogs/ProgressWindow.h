#pragma once

#include "imagelist/ListIntake.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

// Set by the progress window's Cancel button; each long operation clears it
// before it starts and polls it between items.
extern bool ProgressCancelled;

// The small always-on-top window that long list operations show. It is
// created hidden at start and shown and hidden by each operation.
class TFormProgress : public QDialog, public imagelist::Progress
{
    Q_OBJECT
public:
    explicit TFormProgress(QWidget* owner);

    QGroupBox* GroupBox1;
    QProgressBar* ProgressBar;
    QLabel* LabelProgressCurrent;
    QPushButton* ButtonCancel;

    void ButtonCancelClick();

    void setRange(int maximum) override;
    void setPosition(int step) override;
    void setText(const QString& text) override;
    void setShown(bool shown) override { setVisible(shown); }
    bool shown() const override { return !isHidden(); }
    bool cancelRequested() const override { return ProgressCancelled; }
    void clearCancel() override { ProgressCancelled = false; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace app
