// The open reads a bounded amount whatever the song's length: the stream's start and the tags at
// its end, an ID3v2 tag in front passed over unread. Its length comes from an Info header, else
// from the stream's start (exact to the frame at one bit rate, else an estimate), and the scan that
// follows replaces it with the count of every frame. Bytes are counted as the song's file gives them.
#include "Decoder.h"
#include "Fixtures.h"
#include "SongFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr ssize_t OpenBytesLimit = 1 << 20;

// Counts what the song's file gives to reads on one thread (the test's, which runs the open; the
// background scan reads on its own, and an earlier test's scan may still be reading).
class ReadCounter {
public:
    ReadCounter()
    {
        Counted = std::this_thread::get_id();
        Bytes = 0;
        SetSongReadHold(&Count);
    }
    ~ReadCounter() { SetSongReadHold(nullptr); }
    ssize_t Total() const { return Bytes; }

private:
    static ssize_t Count(ssize_t Got)
    {
        if (Got > 0 && std::this_thread::get_id() == Counted)
            Bytes += Got;
        return Got;
    }
    static inline std::atomic<std::thread::id> Counted;
    static inline std::atomic<ssize_t> Bytes = 0;
};

// An ID3v2.3 tag holding one picture of Bytes random bytes, as taggers embed cover art.
std::string PictureTag(size_t Bytes)
{
    std::mt19937 Random(7);
    std::string Frame = std::string("\0image/jpeg\0\3\0", 14);
    for (size_t I = 0; I < Bytes; ++I)
        Frame += static_cast<char>(Random());
    const auto BigEndian = [](uint32_t V, int Shift) {
        std::string Out;
        for (int I = 3; I >= 0; --I)
            Out += static_cast<char>((V >> (Shift * I)) & ((1u << Shift) - 1));
        return Out;
    };
    const std::string Body = "APIC" + BigEndian(uint32_t(Frame.size()), 8) + std::string(2, '\0') + Frame;
    return "ID3" + std::string("\3\0\0", 3) + BigEndian(uint32_t(Body.size()), 7) + Body;
}

int64_t DecodeAll(Decoder& Song)
{
    std::vector<unsigned char> Block(1 << 16);
    int64_t Frames = 0;
    while (const size_t Got = Song.Read(Block.data(), Block.size()))
        Frames += static_cast<int64_t>(Got / Song.FrameBytes());
    return Frames;
}

// Waits for the scan's word on the length; how many times it came.
class LengthHeard {
public:
    explicit LengthHeard(Decoder& Song)
    {
        Song.ListenToLength([this] {
            std::lock_guard Lock(FMutex);
            ++FTimes;
            FChanged.notify_all();
        });
    }
    int Await(std::chrono::milliseconds Timeout = 20s)
    {
        std::unique_lock Lock(FMutex);
        FChanged.wait_for(Lock, Timeout, [this] { return FTimes > 0; });
        return FTimes;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FTimes = 0;
};

class OpenReadsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Files = new FixtureDir;
        Minute = Files->Encode("minute.mp3", {60, 44100, 2, 440, "-b 128 -t"});
        // At 48 kHz a frame is a whole number of bytes, no padding: pieces joined make one even
        // stream, ten hours of it made from a minute.
        const std::string Piece = Files->Encode("piece.mp3", {60, 48000, 1, 440, "-b 32 -t --resample 48"});
        TenHours = Files->Repeat(Piece, "tenhours.mp3", 600);
        // As LAME makes it by default: an Info header; here an ID3v1 tag too.
        Info = Files->Encode("info.mp3", {60, 44100, 2, 440, "-b 128 --id3v1-only --tt Song"});
        const std::string WithInfo = Info;
        Pictured = Files->Write("pictured.mp3", PictureTag(10 << 20) + Files->Read(WithInfo));
        // A tagger that writes a new tag in front of the old one, which holds the picture.
        TwoTags = Files->Write("twotags.mp3", PictureTag(200) + PictureTag(3 << 20) + Files->Read(WithInfo));
        std::mt19937 Random(3);
        std::string Junk(200 << 10, '\0');
        for (char& Byte : Junk)
            Byte = static_cast<char>(Random());
        Junked = Files->Write("junked.mp3", Junk + Files->Read(WithInfo));
    }
    static void TearDownTestSuite() { delete Files; }

    static inline FixtureDir* Files;
    static inline std::string Minute, TenHours, Info, Pictured, TwoTags, Junked;
};

// The open's reads are shared: telling MPEG audio, the Info header and mpg123's first frames read the
// stream's start once, the tags at the end are read once. A song with no Info header adds the 64 KB
// its length from the stream's start needs; junk before the first frame, what the test of MPEG audio
// follows of it (256 KB at most).
TEST_F(OpenReadsTest, TheOpenReadsTheStreamsStartOnceWhateverTheSongsLengthOrItsPicture)
{
    constexpr ssize_t Kb = 1024, WithInfo = 80 * Kb, Headerless = WithInfo + 64 * Kb, JunkFirst = Headerless + 256 * Kb;
    const struct {
        std::string File;
        ssize_t Limit;
    } Cases[] = {{Info, WithInfo}, {Pictured, WithInfo}, {TwoTags, WithInfo}, {Minute, Headerless},
                 {TenHours, Headerless}, {Junked, JunkFirst}};
    for (const auto& C : Cases) {
        Decoder Song;
        ReadCounter Reads;
        ASSERT_EQ(Song.Open(C.File), 0u) << C.File;
        EXPECT_LE(Reads.Total(), C.Limit) << C.File;
        std::printf("%s: the open read %zd bytes\n", C.File.c_str(), Reads.Total());
    }
}

// Before the scan's index comes, the frames' places at one bit rate are reckoned from their size,
// behind an Info frame (as LAME makes songs by default) or none: a far seek reads near its target,
// not the song up to there (2.4 MB for ten minutes at 32 kbps).
TEST_F(OpenReadsTest, AFirstFarSeekBeforeTheScanReadsLittle)
{
    const std::string Long[] = {
        TenHours,
        Files->Encode("infolong.mp3", {600, 16000, 1, 440, "-b 32"}),
    };
    for (const std::string& File : Long) {
        Decoder Song;
        ASSERT_EQ(Song.Open(File), 0u);
        std::vector<unsigned char> Block(static_cast<size_t>(Song.Rate() / 10) * Song.FrameBytes());
        ReadCounter Reads;
        ASSERT_TRUE(Song.Seek(Song.Length() / 20 * 19));
        ASSERT_GT(Song.Read(Block.data(), Block.size()), 0u);
        EXPECT_LE(Reads.Total(), OpenBytesLimit) << File;
        std::printf("%s: the far seek read %zd bytes\n", File.c_str(), Reads.Total());
    }
}

TEST_F(OpenReadsTest, AtOneBitRateTheLengthOfTheOpenIsExactToTheFrameAndTheScanAgrees)
{
    constexpr int64_t Tail = 10000;
    for (const std::string& File : {Minute, TenHours}) {
        Decoder Song;
        LengthHeard Scanned(Song);
        ASSERT_EQ(Song.Open(File), 0u) << File;
        const int64_t Opened = Song.Length();
        // The song ends where the length says, before the scan has counted it.
        ASSERT_TRUE(Song.Seek(Opened - Tail)) << File;
        EXPECT_EQ(DecodeAll(Song), Tail) << File;
        if (File == Minute) {
            EXPECT_EQ(Scanned.Await(2s), 0) << "the scan found the same length: it tells of none";
            EXPECT_EQ(Song.Length(), Opened);
        }
    }
}

// A VBR song's Xing header counts its frames as the scan does: the scan tells of no other length,
// whether or not a seek by the header's table came first.
TEST_F(OpenReadsTest, AXingHeadersCountAndTheScanAgree)
{
    const std::string Vbr = Files->Encode("xing.mp3", {300, 44100, 2, 440, "-V 2"});
    for (const bool SoughtFirst : {false, true}) {
        Decoder Song;
        LengthHeard Scanned(Song);
        ASSERT_EQ(Song.Open(Vbr), 0u);
        const int64_t Opened = Song.Length();
        EXPECT_EQ(Opened, 300 * 44100);
        ASSERT_TRUE(Song.Seek(SoughtFirst ? Opened / 20 * 19 : 0));
        EXPECT_EQ(Scanned.Await(5s), 0) << "sought first: " << SoughtFirst << ", the scan found " << Song.Length();
    }
}

TEST_F(OpenReadsTest, TagsInFrontArePassedOverHoweverManyAndTheSongPlaysWhole)
{
    for (const std::string& File : {Pictured, TwoTags}) {
        Decoder Song;
        ASSERT_EQ(Song.Open(File), 0u) << File;
        EXPECT_EQ(Song.Length(), 60 * 44100) << File;
        ReadCounter Reads;
        EXPECT_EQ(DecodeAll(Song), 60 * 44100) << File;
        EXPECT_LT(Reads.Total(), 1 << 20) << File << ": the song's own bytes, not the picture";
    }
}

TEST_F(OpenReadsTest, JoinedRatesWithoutHeadersGetAnEstimateThenTheExactLength)
{
    const std::string First = Files->Read(Files->Encode("vbr44.mp3", {5, 44100, 2, 440, "-V 4 -t"}));
    const std::string Second = Files->Read(Files->Encode("vbr48.mp3", {3, 48000, 2, 660, "-V 4 -t"}));
    const std::string Joined = Files->Write("joinedvbr.mp3", First + Second);
    Decoder Song;
    LengthHeard Scanned(Song);
    ASSERT_EQ(Song.Open(Joined), 0u);
    const int64_t Estimate = Song.Length();
    ASSERT_TRUE(Song.Seek(0)) << "the scan starts with the first seek";
    ASSERT_EQ(Scanned.Await(), 1) << "the scan told of its length once";
    const int64_t Exact = Song.Length();
    EXPECT_NE(Estimate, Exact);
    EXPECT_NEAR(Estimate, Exact, Exact / 5) << "an estimate near the length";
    EXPECT_NEAR(Exact, 8 * 44100, 44100 / 10);
    // The part at 48 kHz is counted converted to 44.1 kHz, which a sample or two may round away.
    EXPECT_NEAR(DecodeAll(Song), Exact, 8) << "what plays is the scan's length";
}

// Holds the reads of one thread while asked to, and counts the background scan's.
class ScanReads {
public:
    ScanReads() { SetSongReadHold(&Read); }
    ~ScanReads()
    {
        Release();
        SetSongReadHold(nullptr);
    }
    static int Count() { return Scanned; }
    void HoldThe(std::thread::id Reader)
    {
        std::lock_guard Lock(Mutex);
        Held = Reader;
    }
    bool AwaitHolding()
    {
        std::unique_lock Lock(Mutex);
        return Changed.wait_for(Lock, 10s, [] { return Holding; });
    }
    void Release()
    {
        std::lock_guard Lock(Mutex);
        Held = {};
        Changed.notify_all();
    }

private:
    static ssize_t Read(ssize_t Got)
    {
        char Name[16] = {};
        pthread_getname_np(pthread_self(), Name, sizeof Name);
        if (std::strcmp(Name, "scan") == 0)
            ++Scanned;
        std::unique_lock Lock(Mutex);
        if (Held == std::this_thread::get_id()) {
            Holding = true;
            Changed.notify_all();
            Changed.wait(Lock, [] { return Held != std::this_thread::get_id(); });
            Holding = false;
        }
        return Got;
    }
    static inline std::mutex Mutex;
    static inline std::condition_variable Changed;
    static inline std::thread::id Held;
    static inline bool Holding = false;
    static inline std::atomic<int> Scanned = 0;
};

// The scan comes second: not in the open, and not while the open is followed by the tag read and the
// labels, but from the first seek or read; and each of its reads waits while one of the decoder's is
// underway, so the play's reads never queue behind the scan's on storage that serves one at a time.
TEST_F(OpenReadsTest, TheScanStartsWithTheFirstSeekAndReadsOnlyWhileTheDecodersReadsLeaveTheFileFree)
{
    ScanReads Reads;
    Decoder Song;
    ASSERT_EQ(Song.Open(TenHours), 0u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Reads.Count(), 0) << "no scan before the first seek";
    ASSERT_TRUE(Song.Seek(Song.Length() / 2));
    std::this_thread::sleep_for(100ms);
    ASSERT_GT(Reads.Count(), 0) << "the scan runs";

    // The player's seek starts once its reads are held, so none of them can come before the hold.
    std::latch Held(1);
    std::thread Player([&] {
        Held.wait();
        Song.Seek(Song.Length() / 4);
    });
    Reads.HoldThe(Player.get_id());
    Held.count_down();
    if (!Reads.AwaitHolding()) {
        Reads.Release();
        Player.join();
        FAIL() << "the far seek reads nothing of the file";
    }
    const int Before = Reads.Count();
    std::this_thread::sleep_for(300ms);
    // One read of the scan may have begun as the decoder's did.
    EXPECT_LE(Reads.Count(), Before + 1) << "the scan read while the decoder's read was underway";
    Reads.Release();
    Player.join();
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(Reads.Count(), Before + 1) << "the scan goes on once the file is free";
}

} // namespace
