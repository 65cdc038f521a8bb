#pragma once

namespace app {

// The executable started as a decoder helper (its first argument is
// imaging::kDecoderHelperOption): binds the third-party libraries, then
// serves the program's requests until it closes the socket.
int runDecoderHelperMode(int argc, char** argv);

// True when the command line starts a decoder helper.
bool isDecoderHelperStart(int argc, char** argv);

} // namespace app
