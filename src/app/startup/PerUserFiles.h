#pragma once

namespace app {

// The start-up care of the per-user files, run while the main window is
// created: removes the temporary files that a save cut short by a crash left
// behind, creates the configuration file when nothing is at its path, and
// when something is there that cannot be read (too large, no permission, a
// FIFO, a device, a link to one) tells the user once and leaves it alone.
// Throws std::runtime_error naming the per-user folder and the reason when
// that folder cannot be made.
void checkPerUserFilesAtStart();

// True when the user was told at start that the configuration file cannot
// be read and is left as it is; saves of the layout then skip it quietly.
bool configurationFileKept();

} // namespace app
