#pragma once

#include <QApplication>

namespace app {

// The application object. An exception that escapes an event handler is shown
// in the error box and the program runs on.
class VistrelloApplication : public QApplication
{
    Q_OBJECT
public:
    VistrelloApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace app
