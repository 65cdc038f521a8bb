/*
 * A details command line runs its own handler; anything else starts the program.
 */
#include "app/StartUp.h"
#include "details/DetailsCommandLine.h"

int main(int argc, char** argv)
{
    if (details::isDetailsCommand(argc, argv))
        return details::runDetailsCommand(argc, argv);
    return app::runProgram(argc, argv);
}
