#pragma once

#include <functional>
#include <string>
#include <vector>

// Subcommands of vistrello-bench register themselves with a static
// BenchCommand in their own file:
//
//   static const BenchCommand kResize{"resize", "--kernel K --from WxH --to WxH",
//                                     [](const std::vector<std::string>& args) { ... }};
//
// The function receives the arguments after the subcommand's name and returns
// the process's exit code. Every timing subcommand repeats its work and prints
// "<name>_median: X" as its last line.
struct BenchCommand
{
    using Run = std::function<int(const std::vector<std::string>& args)>;
    BenchCommand(std::string name, std::string usage, Run run);
};

namespace bench {

// Runs fn `repeats` times and returns the median wall time in milliseconds.
double medianMs(int repeats, const std::function<void()>& fn);

// The value after `flag` in args, or `fallback` when absent.
std::string option(const std::vector<std::string>& args, const std::string& flag,
                   const std::string& fallback = {});

// A size field of /proc/self/status ("VmRSS:", "VmHWM:", ...) in MiB; -1 when
// it cannot be read.
double procStatusMiB(const char* field);

// Arguments that are neither flags nor flag values.
std::vector<std::string> positional(const std::vector<std::string>& args,
                                    const std::vector<std::string>& flagsWithValue);

// Where the third-party decoders and the media information run: in decoder
// helpers as in the program (the default), or in this process with
// --in-process. Returns the mode's name, "helper" or "in-process".
const char* chooseDecoderPlace(const std::vector<std::string>& args);
// The same by name: true for helpers, false for this process.
void placeDecoders(bool inHelpers);

} // namespace bench
