#pragma once

// Settings the program makes in its own environment for the libraries it loads. Programs it starts
// get the user's environment as it was, without them.

#include <vector>

namespace OwnEnvironment {

// Sets Name to Value unless the user has set it already; call before any other thread starts.
void Set(const char* Name, const char* Value);

// The environment less what Set added, for a program about to be started; null-terminated. Its
// strings are the environment's own, valid until the environment next changes.
std::vector<char*> Users();

} // namespace OwnEnvironment
