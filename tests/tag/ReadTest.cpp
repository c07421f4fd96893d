/*
 * Checks what a tag reader holds after a read from a file or a stream, whether the read finds a
 * tag, finds none or fails. Most tests first dirty the reader through MakeDirty, then read, then
 * compare a StateOf snapshot with one of the constants Song, Dirty, ShortFile, Untagged or
 * ReadFailed. Those constants differ mainly in which flags survive, so they spell out the order in
 * which a read clears, checks and decodes. The file tests also count open descriptors before and
 * after a read.
 */
#include "Blocks.h"
#include "BytesStream.h"
#include "Exceptions.h"
#include "TagState.h"
#include "TempDir.h"
#include "mp3Tag.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenDescriptors()
{
    // The iterator itself holds a descriptor while it runs, so the count is one too high, but
    // equally so in each call. Only differences between two counts mean anything.
    int Count = 0;
    for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++Count;
    return Count;
}

TagBlock SongBlock()
{
    TagBlock Block = MakeBlock();
    Put(Block, 3, "Song");
    Put(Block, 33, "Band");
    Put(Block, 63, "Record");
    Put(Block, 93, "2001");
    Put(Block, 97, "Nice");
    Block[126] = 3;
    Block[127] = 17;
    return Block;
}

// The initializers follow the field order of TagState, which puts the year before the album,
// unlike the block. Byte 126 gives track 3, so v1Tag is false.
const TagState Song{true, false, false, "Song", "Band", "2001", "Record", "Nice", "Rock", 3, 17};

// Leaves the reader with a tag of its own, a track number and a pending change, so a read shows what it keeps.
void MakeDirty(Tmp3Tag& Tag)
{
    TagBlock Block = MakeBlock();
    Put(Block, 3, "Old");
    Block[126] = 9;
    Tag.ParseTagBlock(Block, 128);
    Tag.SetArtist("Changed");
}

const TagState Dirty{true, true, false, "Old", "Changed", "", "", "", "Blues", 9, 0};
// No tag read, nothing else touched: the text values and the genre cleared, the rest as it was.
const TagState ShortFile{false, true, false, "", "", "", "", "", "", 9, 94};
// A whole block was read here and had no marker, which also resets the modified flag. With fewer
// than 128 bytes that flag stays set, as in ShortFile.
const TagState Untagged{false, false, false, "", "", "", "", "", "", 9, 94};
// A failed read: the values cleared, the flags and the track those from before.
const TagState ReadFailed{true, true, false, "", "", "", "", "", "", 9, 94};

TEST(ReadFromFile, SmallFiles)
{
    // Each case is about the last 128 bytes. In the 200-byte files that block starts at offset 72,
    // so a marker at offset 0 must not count.
    const std::string Song128 = AsBytes(SongBlock());
    const struct {
        const char* Name;
        std::string Bytes;
        TagState Expected;
    } Cases[] = {
        {"empty", "", ShortFile},
        {"127 bytes", Song128.substr(0, 127), ShortFile},
        {"exactly one block", Song128, Song},
        {"audio then block", std::string(5000, '\xff') + Song128, Song},
        {"200 bytes without marker", "TAG" + std::string(197, 'x'), Untagged},
        {"block not at the end", Song128 + std::string(72, '\0'), Untagged},
        {"lower-case marker", "tag" + Song128.substr(3), Untagged},
    };
    TempDir Dir;
    for (const auto& Case : Cases) {
        const std::string Name = Dir.Write(Case.Name, Case.Bytes);
        Tmp3Tag Tag(nullptr);
        MakeDirty(Tag);
        const int Before = OpenDescriptors();
        Tag.ReadFromFile(Name);
        EXPECT_EQ(StateOf(Tag), Case.Expected) << Case.Name;
        EXPECT_EQ(OpenDescriptors(), Before) << Case.Name << ": file left open";
    }
}

// The open must fail before anything is cleared: the whole Dirty state, pending change included,
// has to survive, and no descriptor may stay behind.
void ExpectOpenErrorLeavesTheTag(const std::string& Name)
{
    Tmp3Tag Tag(nullptr);
    MakeDirty(Tag);
    const int Before = OpenDescriptors();
    try {
        Tag.ReadFromFile(Name);
        ADD_FAILURE() << "read " << Name;
    } catch (const EFOpenError& E) {
        EXPECT_EQ(E.Message(), "Cannot open file " + Name);
    }
    EXPECT_EQ(StateOf(Tag), Dirty) << Name;
    EXPECT_EQ(OpenDescriptors(), Before) << Name;
}

TEST(ReadFromFile, WhatCannotBeOpened)
{
    TempDir Dir;
    std::filesystem::create_directory(Dir.Path("folder.mp3"));
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here. A
    // reader that simply opened it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(Dir.Path("pipe.mp3").c_str(), 0600), 0);
    for (const std::string& Name : {Dir.Path("missing.mp3"), Dir.Path("folder.mp3"), Dir.Path("pipe.mp3"),
                                    std::string("/dev/zero")})
        ExpectOpenErrorLeavesTheTag(Name);
}

TEST(ReadFromFile, UnreadableFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    TempDir Dir;
    const std::string Name = Dir.Write("locked.mp3", AsBytes(SongBlock()));
    ::chmod(Name.c_str(), 0);
    ExpectOpenErrorLeavesTheTag(Name);
}

TEST(ReadFromFile, FileBeyondFourGibibytes)
{
    TempDir Dir;
    const std::string Name = Dir.Path("long.mp3");
    // The size is 4294968296, so the block starts at 4294968168. Cut to 32 bits that offset would
    // be 872, inside the hole, which reads as zeros and holds no marker.
    const int64_t Size = (int64_t{4} << 30) + 1000; // sparse: costs no disk
    {
        const int Handle = ::open(Name.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(Handle, 0);
        ASSERT_EQ(::ftruncate(Handle, Size), 0);
        ASSERT_EQ(::pwrite(Handle, SongBlock().data(), TagBlockSize, Size - TagBlockSize), TagBlockSize);
        ::close(Handle);
    }
    Tmp3Tag Tag(nullptr);
    Tag.ReadFromFile(Name);
    EXPECT_EQ(StateOf(Tag), Song);
}

TEST(ReadFromStream, TakesLengthBytesFromThePosition)
{
    // Before the file and after it stand bytes that look like blocks of their own.
    const std::string Decoy = AsBytes(MakeBlock());
    // The stream holds 128 + 300 + 128 + 128 = 684 bytes. Reading 428 bytes from position 128 ends
    // at 556, so the block is taken from 428 and neither decoy is touched.
    TBytesStream Stream(Decoy + std::string(300, 'a') + AsBytes(SongBlock()) + Decoy);
    Stream.Seek(128, TSeekOrigin::soBeginning);
    Tmp3Tag Tag(nullptr);
    Tag.ReadFromStream(Stream, 300 + TagBlockSize);
    EXPECT_EQ(StateOf(Tag), Song);
    EXPECT_EQ(Stream.Position(), 128 + 300 + TagBlockSize);
}

TEST(ReadFromStream, ShortLengths)
{
    // INT64_MIN is here because taking 128 from it overflows, so the length has to be compared
    // before any subtraction. The unmoved position shows that nothing was read.
    for (int64_t Length : {int64_t{127}, int64_t{0}, int64_t{-1}, INT64_MIN}) {
        TBytesStream Stream(AsBytes(SongBlock()));
        Tmp3Tag Tag(nullptr);
        MakeDirty(Tag);
        Tag.ReadFromStream(Stream, Length);
        EXPECT_EQ(StateOf(Tag), ShortFile) << Length;
        EXPECT_EQ(Stream.Position(), 0) << Length;
    }
}

TEST(ReadFromStream, BlockBeyondTheStream)
{
    const struct {
        int64_t Start;
        int64_t Length;
    } Cases[] = {{0, 300}, {200, 128}, {10, INT64_MAX}};
    // The stream is 256 bytes long. With {0, 300} the block would start at 172 and find 84 bytes,
    // with {200, 128} it finds 56. In the last case start plus length overflows, while start plus
    // (length - 128) still fits.
    for (const auto& Case : Cases) {
        TBytesStream Stream(AsBytes(SongBlock()) + AsBytes(SongBlock()));
        Stream.Seek(Case.Start, TSeekOrigin::soBeginning);
        Tmp3Tag Tag(nullptr);
        MakeDirty(Tag);
        try {
            Tag.ReadFromStream(Stream, Case.Length);
            ADD_FAILURE() << "no read error for " << Case.Start << "+" << Case.Length;
        } catch (const EReadError& E) {
            EXPECT_EQ(E.Message(), "Stream read error");
        }
        EXPECT_EQ(StateOf(Tag), ReadFailed) << Case.Start << "+" << Case.Length;
    }
}

} // namespace
