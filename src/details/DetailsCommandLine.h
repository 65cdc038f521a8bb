#pragma once

// `vistrello --details FILE...`: each file's details as text on standard
// output, for scripts; no window and no display.
namespace details {

// The option and its line for the program's help text.
inline constexpr const char* kDetailsOption = "--details";
inline constexpr const char* kDetailsOptionHelp =
    "--details FILE...  print each file's details (media, picture, EXIF) and exit";

// Prints the complete-list text of each file named after the option, one
// file after the other, with LF line ends; a file that cannot be read gets a
// message on standard error instead. Returns the exit status: 0 when every
// file was read, 1 otherwise. Creates no application object beyond a
// QCoreApplication, so it runs without X or Wayland; call it before any
// other application object exists.
int runDetailsCommand(int argc, char** argv);

} // namespace details
