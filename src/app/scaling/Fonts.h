#pragma once

#include <QFont>

namespace app {

// Registers the Tahoma faces from Debian's fonts-wine when they are present.
void registerApplicationFonts();

// The interface face at a character height in pixels at 96 DPI (not scaled:
// scaling a window scales its fonts). Tahoma when registered, else the
// system's sans-serif face.
QFont uiFont(int pixelHeightAt96, bool bold = false);

} // namespace app
