#pragma once

#include "platform/widgets/ImageStore.h"

#include <QHash>
#include <QKeySequence>
#include <QToolBar>
#include <functional>

class QToolButton;

namespace app {

// How much text the toolbar's buttons show; chosen by the width available.
enum class TCommandButtonsDisplayMode
{
    cbtIcons,
    cbtShort,
    cbtLong
};

// The image list's toolbar: its buttons with their pictures, hints and keys,
// and the three text modes it switches between as its panel narrows.
class CommandToolBar : public QToolBar
{
    Q_OBJECT
public:
    enum class Kind
    {
        Check, // a button that stays down; pictures only
        Text,  // its caption beside the picture while there is room
        Plain, // a picture only
        Long   // its caption only in the widest mode
    };

    explicit CommandToolBar(QWidget* panel);

    // A button named `name`, showing picture `imageIndex` of the toolbar's
    // pictures, whose click runs `clicked`. The hint is its status tip and,
    // with the key, its tooltip.
    QToolButton* add(const char* name, const char* caption, const char* hint, Kind kind,
                     int imageIndex, std::function<void()> clicked, const QKeySequence& key = {});

    // Loads the pictures at the current icon size and gives each button its own.
    void loadImages();
    const platform::ImageStore& images() const { return m_images; }

    // Sets each button's text as the mode asks and records the width it
    // takes; returns that width.
    int setMode(TCommandButtonsDisplayMode mode);
    TCommandButtonsDisplayMode mode() const { return m_mode; }
    // Tries every mode, widest last, and returns the width with pictures only.
    int measureModes();
    // The widest mode whose buttons fit in `available` pixels.
    void fitTo(int available);
    int textWidthShort() const { return m_widthShort; }
    int textWidthLong() const { return m_widthLong; }

    // Turns the tooltips of every button off or on (the viewer turns them
    // off while it is open on the same display).
    void showHints(bool show);

private:
    platform::ImageStore m_images;
    QHash<QToolButton*, QString> m_hints;
    QHash<QToolButton*, Kind> m_kinds;
    TCommandButtonsDisplayMode m_mode = TCommandButtonsDisplayMode::cbtLong;
    int m_widthShort = 0;
    int m_widthLong = 0;
};

// "Play slideshow." with F5 reads "Play slideshow (F5)".
QString hintWithKey(QString hint, const QKeySequence& key);

} // namespace app
