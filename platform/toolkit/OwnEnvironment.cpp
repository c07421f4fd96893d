#include "OwnEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace OwnEnvironment {
namespace {

std::vector<std::string>& Added()
{
    static std::vector<std::string> Names;
    return Names;
}

bool IsEntryOf(const char* Entry, const std::string& Name)
{
    return std::strncmp(Entry, Name.c_str(), Name.size()) == 0 && Entry[Name.size()] == '=';
}

bool WasAdded(const char* Entry)
{
    for (const std::string& Name : Added())
        if (IsEntryOf(Entry, Name))
            return true;
    return false;
}

} // namespace

void Set(const char* Name, const char* Value)
{
    if (std::getenv(Name) || setenv(Name, Value, 0) != 0)
        return;
    Added().emplace_back(Name);
}

std::vector<char*> Users()
{
    std::vector<char*> Environment;
    for (char** Entry = environ; *Entry; ++Entry)
        if (!WasAdded(*Entry))
            Environment.push_back(*Entry);
    Environment.push_back(nullptr);
    return Environment;
}

} // namespace OwnEnvironment
