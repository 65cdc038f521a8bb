/*
 * Picks the run mode in order: the decoder helper first, then a windowless command-line option,
 * else the full windowed program.
 */
#include "app/startup/CommandLine.h"
#include "app/startup/DecoderHelperMode.h"
#include "app/startup/StartUp.h"

int main(int argc, char** argv)
{
    if (app::isDecoderHelperStart(argc, argv))
        return app::runDecoderHelperMode(argc, argv);
    if (const app::WindowlessOption* option = app::FindWindowlessOption(argc, argv))
        return option->run(argc, argv);
    return app::runProgram(argc, argv);
}
