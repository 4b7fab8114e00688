/*
 * Builds the application object before WinMain, whose result becomes the exit code.
 */
#include "shell/app/start_up.h"
#include "toolbox/widgets/console_application.h"

int main(int argc, char *argv[])
{
    orvik::ConsoleApplication app(argc, argv);
    return orvik::WinMain();
}
