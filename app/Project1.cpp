// The program: the application object, the main window, the message loop until the window closes.
// The command line is not read.
#include "Startup.h"

int main(int, char** argv)
{
    return RunOrrelin(argv[0]);
}
