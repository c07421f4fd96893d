#include "Exceptions.h"
#include "FileStream.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint16_t ReadShared = fmOpenRead | fmShareDenyNone;

int OpenDescriptors()
{
    int Count = 0;
    for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++Count;
    return Count;
}

void ExpectOpenError(const std::string& Name)
{
    const int Before = OpenDescriptors();
    try {
        TFileStream Stream(Name, ReadShared);
        ADD_FAILURE() << "opened " << Name;
    } catch (const EFOpenError& E) {
        EXPECT_EQ(E.Message(), "Cannot open file " + Name);
    }
    EXPECT_EQ(OpenDescriptors(), Before) << Name;
}

TEST(FileStream, SeeksAndReadsARegularFile)
{
    TempDir Dir;
    TFileStream Stream(Dir.Write("ten", "0123456789"), ReadShared);
    EXPECT_EQ(Stream.Size(), 10);
    EXPECT_EQ(Stream.Position(), 0);

    const struct {
        int64_t Offset;
        TSeekOrigin Origin;
        int64_t Expected;
    } Seeks[] = {
        {3, TSeekOrigin::soBeginning, 3}, {2, TSeekOrigin::soCurrent, 5},   {-1, TSeekOrigin::soCurrent, 4},
        {-4, TSeekOrigin::soEnd, 6},      {0, TSeekOrigin::soEnd, 10},      {5, TSeekOrigin::soEnd, 15},
        {-1, TSeekOrigin::soBeginning, -1}, {-16, TSeekOrigin::soCurrent, -1}, {INT64_MAX, TSeekOrigin::soCurrent, -1},
    };
    int64_t Where = 0;
    for (const auto& Case : Seeks) {
        EXPECT_EQ(Stream.Seek(Case.Offset, Case.Origin), Case.Expected) << Case.Offset;
        if (Case.Expected >= 0)
            Where = Case.Expected;
        EXPECT_EQ(Stream.Position(), Where) << "a refused seek leaves the position";
    }

    char Buffer[8] = {};
    Stream.Seek(6, TSeekOrigin::soBeginning);
    EXPECT_EQ(Stream.Read(Buffer, 8), 4);
    EXPECT_EQ(std::string(Buffer, 4), "6789");
    EXPECT_EQ(Stream.Position(), 10);
    EXPECT_EQ(Stream.Read(Buffer, 8), 0);

    Stream.Seek(2, TSeekOrigin::soBeginning);
    Stream.ReadBuffer(Buffer, 3);
    EXPECT_EQ(std::string(Buffer, 3), "234");
    Stream.Seek(8, TSeekOrigin::soBeginning);
    try {
        Stream.ReadBuffer(Buffer, 3);
        ADD_FAILURE() << "short read accepted";
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), "Stream read error");
    }
}

TEST(FileStream, SizeIsTakenAtOpenAndReadsSeeTheFileAsItIs)
{
    TempDir Dir;
    const std::string Name = Dir.Write("grows", "abc");
    TFileStream Stream(Name, ReadShared);
    std::ofstream(Name, std::ios::binary | std::ios::app) << "def";
    EXPECT_EQ(Stream.Size(), 3);
    char Buffer[6];
    Stream.ReadBuffer(Buffer, 6);
    EXPECT_EQ(std::string(Buffer, 6), "abcdef");
}

TEST(FileStream, RefusesAnythingButAnExistingRegularFileAtOnce)
{
    TempDir Dir;
    ASSERT_EQ(::mkfifo(Dir.Path("fifo").c_str(), 0600), 0);
    for (const std::string& Name : {Dir.Path("missing"), Dir.Path(""), Dir.Path("fifo"), std::string("/dev/null"),
                                    std::string(""), Dir.Write("real", "x") + std::string("\0.mp3", 5)})
        ExpectOpenError(Name);
}

TEST(FileStream, RefusesAnUnreadableFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    TempDir Dir;
    const std::string Name = Dir.Write("locked", "x");
    ::chmod(Name.c_str(), 0);
    ExpectOpenError(Name);
}

TEST(FileStream, ClosesTheFileWhenDestroyed)
{
    TempDir Dir;
    const std::string Name = Dir.Write("f", "x");
    const int Before = OpenDescriptors();
    {
        TFileStream Stream(Name, ReadShared);
        EXPECT_EQ(OpenDescriptors(), Before + 1);
    }
    EXPECT_EQ(OpenDescriptors(), Before);
}

TEST(FileStream, ReadsBeyondTwoAndFourGibibytes)
{
    TempDir Dir;
    const std::string Name = Dir.Path("sparse");
    const int64_t Size = (int64_t{5} << 30) + 3; // past both the signed 32-bit and the unsigned 32-bit range
    {
        const int Handle = ::open(Name.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(Handle, 0);
        ASSERT_EQ(::ftruncate(Handle, Size), 0);
        ASSERT_EQ(::pwrite(Handle, "end", 3, Size - 3), 3);
        ::close(Handle);
    }
    TFileStream Stream(Name, ReadShared);
    EXPECT_EQ(Stream.Size(), Size);
    EXPECT_EQ(Stream.Seek(-3, TSeekOrigin::soEnd), Size - 3);
    char Buffer[3];
    Stream.ReadBuffer(Buffer, 3);
    EXPECT_EQ(std::string(Buffer, 3), "end");
    EXPECT_EQ(Stream.Position(), Size);
}

} // namespace
