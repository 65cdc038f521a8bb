#pragma once

namespace app {

// The whole life of the process: start, message loop, end. Returns the exit code.
int runProgram(int argc, char** argv);

// Chooses DisplayScaling from "Display"/"Scaling" or, when that is 0, from
// the first monitor.
void chooseDisplayScaling();

} // namespace app
