#pragma once

// The program's start and run, in one place: the program runs it as it is, and the start-up benchmark
// runs the very same steps with a watch on them.

#include <functional>

// Told the name of each start-up step as it ends, in order.
using TStartupStep = std::function<void(const char* Step)>;

// Builds the application and its windows, shows the main window, serves the desktop's services once
// it is painted and dispatches messages until it closes; the process's exit code.
int RunOrrelin(char* ProgramName, const TStartupStep& Stepped = {});
