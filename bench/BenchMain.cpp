/*
 * Runs the vistrello-bench process and holds the helpers its subcommands share. Each subcommand
 * file defines a static BenchCommand whose constructor adds a name, usage text and function to one
 * registry during static initialisation. main then sends argv[1] to the matching entry, to Google
 * Benchmark for "gbench", or to the usage text. The Qt platform variables must be set before
 * QApplication is constructed, and the decoder-helper check must come before both.
 */
#include "BenchMain.h"

#include "app/startup/DecoderHelperMode.h"
#include "imaging/DecoderHelpers.h"
#include "platform/system/LogicalProcessorInformation.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// One registered subcommand: the usage text printed after its name, and the function that runs it.
struct Entry
{
    std::string usage;
    BenchCommand::Run run;
};

// A function-local static exists by the time any BenchCommand constructor in another file calls
// this, whatever order the files are initialised in; the map lists the usage text sorted by name.
std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> commands;
    return commands;
}

// Returns 2, which main passes on as the exit code for a missing or unknown subcommand.
int usage()
{
    std::fprintf(stderr, "usage: vistrello-bench <command> [options]\n\ncommands:\n");
    for (const auto& [name, entry] : registry())
        std::fprintf(stderr, "  %s %s\n", name.c_str(), entry.usage.c_str());
    std::fprintf(stderr, "  gbench [Google Benchmark options]\n");
    return 2;
}

} // namespace

// Registering the same name twice keeps the later entry.
BenchCommand::BenchCommand(std::string name, std::string usage, Run run)
{
    registry()[std::move(name)] = Entry{std::move(usage), std::move(run)};
}

namespace bench {

// A repeats value below 1 still runs fn once. With an even count the two middle times are
// averaged: 1, 2, 3 and 10 ms give 2.5.
double medianMs(int repeats, const std::function<void()>& fn)
{
    std::vector<double> times;
    for (int i = 0; i < std::max(1, repeats); ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

std::string option(const std::vector<std::string>& args, const std::string& flag,
                   const std::string& fallback)
{
    // The loop stops one short of the end, so a flag given as the last argument has no value and
    // gets the fallback; the first occurrence wins.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag)
            return args[i + 1];
    return fallback;
}

double procStatusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   204800 kB" gives its first number, in kB, divided by 1024: 200 MiB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)))
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toDouble() /
                   1024.0;
    return -1;
}

// Any argument starting with "--" is dropped, and a flag that takes a value drops its value too.
// Given {"--display", "800x600", "--no-prefetch", "a.jpg"} and {"--display"}, only "a.jpg" is
// kept.
std::vector<std::string> positional(const std::vector<std::string>& args,
                                    const std::vector<std::string>& flagsWithValue)
{
    std::vector<std::string> result;
    for (size_t i = 0; i < args.size(); ++i) {
        if (std::find(flagsWithValue.begin(), flagsWithValue.end(), args[i]) !=
            flagsWithValue.end()) {
            ++i;
            continue;
        }
        if (args[i].rfind("--", 0) == 0)
            continue;
        result.push_back(args[i]);
    }
    return result;
}

const char* chooseDecoderPlace(const std::vector<std::string>& args)
{
    const bool inProcess = std::find(args.begin(), args.end(), "--in-process") != args.end();
    placeDecoders(!inProcess);
    return inProcess ? "in-process" : "helper";
}

void placeDecoders(bool inHelpers)
{
    // One decoder helper is started per processor core.
    if (inHelpers)
        imaging::startOwnDecoderHelpers(platform::ProcessorCoreCount());
    else
        imaging::runDecodersInProcess();
}

} // namespace bench

int main(int argc, char** argv)
{
    // The decoder helpers of the bench are the bench itself.
    if (app::isDecoderHelperStart(argc, argv))
        return app::runDecoderHelperMode(argc, argv);
    // Some subcommands draw or use widgets; none needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);

    if (argc < 2)
        return usage();
    const std::string name = argv[1];
    if (name == "gbench") {
        // Google Benchmark gets the arguments from "gbench" onward, so "gbench" stands as its
        // program name and its own flags follow.
        int bargc = argc - 1;
        benchmark::Initialize(&bargc, argv + 1);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    const auto it = registry().find(name);
    if (it == registry().end())
        return usage();
    return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
}
