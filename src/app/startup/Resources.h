#pragma once

namespace app {

// Registers the pictures and pages compiled into the program; needed once
// before the first of them is read, harmless again.
void loadResources();

} // namespace app
