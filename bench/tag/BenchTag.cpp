// bench_tag: reads the tags of 10,000 small tagged files (made here in a temp dir) with ReadFromFile, and
// in the same run with a bare open/fstat/pread/close loop in C as the floor; prints files per second for
// both and their ratio (target: the reader within 1.3x of the floor). Run: build/bench/tag/bench_tag [rounds]
#include "ReadFloor.h"
#include "mp3Tag.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int FileCount = 10000;
constexpr int AudioBytes = 4096;

std::vector<std::string> MakeFiles(const std::filesystem::path& Dir)
{
    std::vector<std::string> Names;
    std::string Bytes(AudioBytes + TagBlockSize, '\xff');
    for (int I = 0; I < FileCount; ++I) {
        std::string Block = "TAG" + std::string(TagBlockSize - 3, '\0');
        std::snprintf(Block.data() + 3, 30, "Song %d", I);
        Block.replace(33, 6, "Artist");
        Block[127] = static_cast<char>(I % 149);
        Bytes.replace(AudioBytes, TagBlockSize, Block);
        Names.push_back((Dir / ("song" + std::to_string(I) + ".mp3")).string());
        std::ofstream(Names.back(), std::ios::binary) << Bytes;
    }
    return Names;
}

double Seconds(const std::function<void()>& Work)
{
    const auto Start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

int main(int Argc, char** Argv)
{
    const int Rounds = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 15;
    std::string Pattern = (std::filesystem::temp_directory_path() / "orrelin-bench-XXXXXX").string();
    if (!::mkdtemp(Pattern.data()))
        return 1;
    const std::filesystem::path Dir = Pattern;
    const std::vector<std::string> Names = MakeFiles(Dir);
    std::vector<const char*> CNames;
    for (const std::string& Name : Names)
        CNames.push_back(Name.c_str());

    unsigned long FloorSum = 0, ReaderSum = 0;
    Tmp3Tag Tag(nullptr);
    auto Floor = [&] { FloorSum = ReadFloor(CNames.data(), FileCount); };
    auto Reader = [&] {
        ReaderSum = 0;
        for (const std::string& Name : Names) {
            Tag.ReadFromFile(Name);
            ReaderSum += static_cast<unsigned long>(Tag.GenreID());
        }
    };
    Floor(); // warms the page cache and the directory entries
    Reader();

    // Each round times the floor and the reader back to back, so both see the same load on a shared
    // machine; the ratio is the median of the rounds' ratios, the speeds those of the best rounds.
    double FloorBest = 1e9, ReaderBest = 1e9;
    std::vector<double> Ratios;
    for (int Round = 0; Round < Rounds; ++Round) {
        const double FloorTime = Seconds(Floor);
        const double ReaderTime = Seconds(Reader);
        FloorBest = std::min(FloorBest, FloorTime);
        ReaderBest = std::min(ReaderBest, ReaderTime);
        Ratios.push_back(ReaderTime / FloorTime);
    }
    std::sort(Ratios.begin(), Ratios.end());
    std::filesystem::remove_all(Dir);
    if (FloorSum != ReaderSum) {
        std::fprintf(stderr, "checksums differ: floor %lu, reader %lu\n", FloorSum, ReaderSum);
        return 1;
    }
    std::printf("files: %d, rounds: %d\n", FileCount, Rounds);
    std::printf("floor  (open/fstat/pread/close): %10.0f files/s\n", FileCount / FloorBest);
    std::printf("reader (Tmp3Tag::ReadFromFile):  %10.0f files/s\n", FileCount / ReaderBest);
    std::printf("ratio reader/floor time: median %.3f, range %.3f-%.3f (target <= 1.3)\n", Ratios[Ratios.size() / 2],
                Ratios.front(), Ratios.back());
    return 0;
}
