#pragma once

#include <QObject>

namespace platform {

// Arrow keys always act on the focused control (list, browser, edit box):
// installed on the application, it keeps them from moving the focus to
// another control when the focused one does not use them.
class ArrowKeysToFocus : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FDelivering = false;
};

} // namespace platform
