// Prints one of the media service's time limits in milliseconds, for the scripts that check them,
// so that none repeats a number.
//   media_limits command|answer|storage_silence
#include "MediaLimits.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const struct {
        const char* Name;
        std::chrono::milliseconds Limit;
    } Limits[] = {{"command", CommandLimit}, {"answer", AnswerLimit}, {"storage_silence", StorageSilenceLimit}};
    for (const auto& L : Limits)
        if (argc == 2 && std::strcmp(argv[1], L.Name) == 0) {
            std::printf("%lld\n", static_cast<long long>(L.Limit.count()));
            return 0;
        }
    std::fprintf(stderr, "usage: media_limits command|answer|storage_silence\n");
    return 2;
}
