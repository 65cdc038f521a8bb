#pragma once

class QWidget;

namespace app::dialogs {

// Writes the privacy policy into the per-user folder and opens it with the
// desktop's web browser; tells where it is when no browser is set up. Throws
// when the page cannot be written.
void showPrivacyPolicy(QWidget* parent);

} // namespace app::dialogs
