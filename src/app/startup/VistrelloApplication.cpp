/*
 * Application object that catches exceptions escaping event delivery and reports them in an error
 * box.
 */
#include "VistrelloApplication.h"

#include "app/dialogs/Dialogs.h"

#include <exception>

namespace app {

VistrelloApplication::VistrelloApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VistrelloApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        // False reports the event as unhandled after an error has been shown.
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        dialogs::showError(QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs::showError(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

} // namespace app
