#pragma once

// Whether a window of the program is in sight: shown, exposed by the window system (mapped) and not
// minimised. It follows every window through an application-wide event filter, knowing none of them.

#include <functional>

namespace WindowSight {

// Starts watching, on the user-interface thread, once; OnChange runs there whenever the answer changes.
// Without a GUI application nothing is ever in sight.
void Watch(std::function<void()> OnChange);
bool AnyInSight(); // false until watched

} // namespace WindowSight
