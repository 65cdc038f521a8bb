/*
 * Builds the fixed-layout progress dialog that list operations drive through the
 * imagelist::Progress interface. Every way of cancelling (the button, Escape, or a window
 * manager's close) only sets the global ProgressCancelled flag. The dialog never hides itself on
 * cancel, so hiding it is left to the operation that polls the flag.
 */
#include "ProgressWindow.h"

#include "app/scaling/Fonts.h"
#include "app/scaling/ScaleFunctions.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace app {

bool ProgressCancelled = false;

TFormProgress::TFormProgress(QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setModal(false);
    setFont(uiFont(11, true));
    // Sizes and positions are given for 96 DPI; ScaleDialogForm below rescales them for
    // DisplayScaling.
    setFixedSize(329, 119);
    if (owner)
        setWindowIcon(owner->windowIcon());

    GroupBox1 = new QGroupBox(QStringLiteral(" Progress: "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(0, 0, 329, 119);

    ProgressBar = new QProgressBar(GroupBox1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(24, 33, 281, 16);
    ProgressBar->setTextVisible(false);

    LabelProgressCurrent = new QLabel(QStringLiteral("..."), GroupBox1);
    LabelProgressCurrent->setObjectName(QStringLiteral("LabelProgressCurrent"));
    LabelProgressCurrent->setGeometry(24, 55, 281, 20);
    LabelProgressCurrent->setAlignment(Qt::AlignCenter);
    LabelProgressCurrent->setFont(uiFont(11, false));
    LabelProgressCurrent->setTextFormat(Qt::PlainText);

    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), GroupBox1);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(128, 81, 75, 25);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormProgress::ButtonCancelClick);

    ScaleDialogForm(this, DisplayScaling);
    if (DisplayScaling == 96)
        centreOnScreen(this);
}

void TFormProgress::ButtonCancelClick()
{
    ProgressCancelled = true;
}

void TFormProgress::setRange(int maximum)
{
    ProgressBar->setRange(0, maximum);
    // Resetting to zero keeps a reused window from starting at the previous operation's position.
    ProgressBar->setValue(0);
}

void TFormProgress::setPosition(int step)
{
    ProgressBar->setValue(step);
}

void TFormProgress::setText(const QString& text)
{
    QLabel* label = LabelProgressCurrent;
    // Long paths keep their start and end and are trimmed in the middle to fit the label's width.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
}

void TFormProgress::closeEvent(QCloseEvent* event)
{
    // The window has no close button; a window manager's close asks to cancel.
    ProgressCancelled = true;
    event->ignore();
}

void TFormProgress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ProgressCancelled = true;
        // Escape is consumed, so QDialog's default reject never hides the window.
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace app
