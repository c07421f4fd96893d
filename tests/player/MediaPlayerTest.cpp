// The media player component, driven through a recording command entry: the exact commands, flags and
// fields it sends, what it records, how notices reach its OnNotify, and which changes its
// OnPlaybackChange tells of.
#include "MediaPlayer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Sent {
    Sent(MCIDEVICEID Device, uint32_t Command, uint32_t Flags) : Device(Device), Command(Command), Flags(Flags) {}

    MCIDEVICEID Device;
    uint32_t Command;
    uint32_t Flags;
    DWORD_PTR Callback = 0;
    uint32_t Item = 0;  // status and capability queries
    uint32_t To = 0;    // seeks
    uint32_t Value = 0; // audio settings, their item in Item
    std::string Element; // opens
    bool TypeOrAlias = false;

    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const Sent& S)
{
    return Out << "{device " << S.Device << ", command 0x" << std::hex << S.Command << ", flags 0x" << S.Flags
               << std::dec << ", callback " << (S.Callback ? "set" : "0") << ", item " << S.Item << ", to " << S.To << ", value " << S.Value
               << ", element \"" << S.Element << "\"}";
}

// Stands in for the media service: records each command and answers from its settings.
class Recorder {
public:
    Recorder()
    {
        Previous = TMediaPlayer::SetCommandEntry(
            [this](MCIDEVICEID Device, uint32_t Command, uint32_t Flags, void* Params) {
                return Record(Device, Command, Flags, Params);
            });
    }
    ~Recorder() { TMediaPlayer::SetCommandEntry(Previous); }

    std::vector<Sent> Log;
    std::map<uint32_t, MCIERROR> Results; // by command
    MCIDEVICEID NextDevice = 7;
    DWORD_PTR PositionAnswer = 0;
    DWORD_PTR LengthAnswer = 0;
    std::map<uint32_t, DWORD_PTR> OtherAnswers; // by status item
    MciNotifySink* LastSink = nullptr;

    std::vector<Sent> Take() { return std::exchange(Log, {}); }

private:
    MCIERROR Record(MCIDEVICEID Device, uint32_t Command, uint32_t Flags, void* Params)
    {
        Sent S{Device, Command, Flags};
        S.Callback = static_cast<MCI_GENERIC_PARMS*>(Params)->dwCallback;
        const MCIERROR Result = Results.count(Command) ? Results[Command] : 0;
        switch (Command) {
        case MCI_OPEN: {
            auto* Open = static_cast<MCI_OPEN_PARMS*>(Params);
            S.Element = Open->lpstrElementName ? Open->lpstrElementName : "";
            S.TypeOrAlias = Open->lpstrDeviceType || Open->lpstrAlias;
            if (Result == 0)
                Open->wDeviceID = NextDevice++;
            break;
        }
        case MCI_STATUS: {
            auto* Status = static_cast<MCI_STATUS_PARMS*>(Params);
            S.Item = Status->dwItem;
            if (Result == 0 && OtherAnswers.count(S.Item))
                Status->dwReturn = OtherAnswers[S.Item];
            else if (Result == 0)
                Status->dwReturn = Status->dwItem == MCI_STATUS_POSITION ? PositionAnswer : LengthAnswer;
            break;
        }
        case MCI_GETDEVCAPS: S.Item = static_cast<MCI_GETDEVCAPS_PARMS*>(Params)->dwItem; break;
        case MCI_SEEK: S.To = static_cast<MCI_SEEK_PARMS*>(Params)->dwTo; break;
        case MCI_SET: S.Item = static_cast<MCI_SET_PARMS*>(Params)->dwTimeFormat; break;
        case MCI_SETAUDIO: {
            const auto* Audio = static_cast<MCI_DGV_SETAUDIO_PARMS*>(Params);
            S.Item = Audio->dwItem;
            S.Value = Audio->dwValue;
            break;
        }
        }
        if (S.Callback)
            LastSink = reinterpret_cast<MciNotifySink*>(S.Callback);
        S.Callback = S.Callback ? 1 : 0;
        Log.push_back(S);
        return Result;
    }

    TMciCommandEntry Previous;
};

constexpr DWORD_PTR Set = 1; // a callback was given

Sent Command(MCIDEVICEID Device, uint32_t Command, uint32_t Flags, DWORD_PTR Callback = 0)
{
    Sent S{Device, Command, Flags};
    S.Callback = Callback;
    return S;
}

Sent Query(MCIDEVICEID Device, uint32_t Command, uint32_t Flags, uint32_t Item)
{
    Sent S = ::Command(Device, Command, Flags);
    S.Item = Item;
    return S;
}

Sent StatusOf(MCIDEVICEID Device, uint32_t Item)
{
    return Query(Device, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, Item);
}

Sent SeekTo(MCIDEVICEID Device, uint32_t To)
{
    Sent S = Command(Device, MCI_SEEK, MCI_WAIT | MCI_TO, Set);
    S.To = To;
    return S;
}

Sent VolumeOf(MCIDEVICEID Device, uint32_t Value)
{
    Sent S = Query(Device, MCI_SETAUDIO, MCI_WAIT | MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE, MCI_DGV_SETAUDIO_VOLUME);
    S.Value = Value;
    return S;
}

Sent OpenOf(const std::string& Name)
{
    Sent S = Command(0, MCI_OPEN, 0x202, Set);
    S.Element = Name;
    return S;
}

std::vector<Sent> OpenSequence(MCIDEVICEID Device, const std::string& Name)
{
    std::vector<Sent> Expected{OpenOf(Name), StatusOf(Device, MCI_STATUS_LENGTH)};
    for (uint32_t Item : {MCI_GETDEVCAPS_CAN_PLAY, MCI_GETDEVCAPS_CAN_RECORD, MCI_GETDEVCAPS_CAN_EJECT,
                          MCI_GETDEVCAPS_HAS_VIDEO, MCI_GETDEVCAPS_DEVICE_TYPE})
        Expected.push_back(Query(Device, MCI_GETDEVCAPS, MCI_WAIT | MCI_GETDEVCAPS_ITEM, Item));
    return Expected;
}

std::optional<std::string> DeviceErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EMCIDeviceError& Error) {
        return Error.Message();
    }
    return std::nullopt;
}

class MediaPlayerTest : public testing::Test {
protected:
    Recorder Service;
    TMediaPlayer Player{nullptr};

    void OpenFile(const std::string& Name = "/music/song.mp3")
    {
        Player.SetFileName(Name);
        Player.Open();
        Service.Take();
    }
};

TEST_F(MediaPlayerTest, OpenSendsTheElementOpenAndLearnsTheDevice)
{
    Player.SetFileName("/music/Song One.MP3");
    EXPECT_EQ(Player.FileName(), "/music/Song One.MP3");
    EXPECT_TRUE(Service.Log.empty()) << "setting the name sends nothing";
    Player.Open();
    EXPECT_EQ(Service.Take(), OpenSequence(7, "/music/Song One.MP3"));
    EXPECT_EQ(Player.DeviceID(), 7u);
}

TEST_F(MediaPlayerTest, OpenClosesTheOpenDeviceFirstEvenWhenTheCloseFails)
{
    OpenFile("/a.mp3");
    Service.Results[MCI_CLOSE] = MCIERR_INVALID_DEVICE_ID;
    Player.SetFileName("/b.mp3");
    Player.Open();
    std::vector<Sent> Expected{Command(7, MCI_CLOSE, MCI_WAIT, Set)};
    for (const Sent& S : OpenSequence(8, "/b.mp3"))
        Expected.push_back(S);
    EXPECT_EQ(Service.Take(), Expected);
    EXPECT_EQ(Player.DeviceID(), 8u);
}

TEST_F(MediaPlayerTest, FailedOpenRaisesTheServiceTextAndLeavesNothingOpen)
{
    struct Case {
        MCIERROR Code;
        std::string Message;
    };
    const auto ServiceText = [](MCIERROR Code) {
        char Text[4096];
        EXPECT_TRUE(mciGetErrorString(Code, Text, sizeof Text));
        return std::string(Text);
    };
    const Case Cases[] = {{MCIERR_FILE_NOT_FOUND, ServiceText(MCIERR_FILE_NOT_FOUND)},
                          {MCIERR_INVALID_FILE, ServiceText(MCIERR_INVALID_FILE)},
                          {9999, "Unknown error code"}};
    for (const Case& C : Cases) {
        OpenFile("/a.mp3");
        Service.Results[MCI_OPEN] = C.Code;
        Player.SetFileName("/missing.mp3");
        const auto Message = DeviceErrorOf([&] { Player.Open(); });
        EXPECT_EQ(Message, C.Message);
        EXPECT_EQ(Player.DeviceID(), 0u);
        EXPECT_EQ(Player.Error(), C.Code);
        const std::vector<Sent> Expected{Command(Service.NextDevice - 1, MCI_CLOSE, MCI_WAIT, Set),
                                         OpenOf("/missing.mp3")};
        EXPECT_EQ(Service.Take(), Expected) << "no queries follow a failed open";
        Service.Results.clear();
    }
}

TEST_F(MediaPlayerTest, CommandsThatNeedAnOpenDeviceRefuseWithoutSendingAnything)
{
    const std::function<void()> Commands[] = {[&] { Player.Play(); },          [&] { Player.Stop(); },
                                              [&] { Player.SetPosition(500); }, [&] { Player.Length(); },
                                              [&] { Player.Mode(); },          [&] { Player.TimeFormat(); },
                                              [&] { Player.SetTimeFormat(MCI_FORMAT_MILLISECONDS); }};
    for (const auto& Command : Commands) {
        EXPECT_EQ(DeviceErrorOf(Command), "No MCI device open");
        EXPECT_TRUE(Service.Take().empty());
    }
}

TEST_F(MediaPlayerTest, PositionIsQueriedEvenWithoutAnOpenDevice)
{
    Service.Results[MCI_STATUS] = MCIERR_INVALID_DEVICE_ID;
    Service.PositionAnswer = 1234;
    EXPECT_EQ(Player.Position(), 0) << "a failed query answers 0";
    EXPECT_EQ(Service.Take(), std::vector<Sent>{StatusOf(0, MCI_STATUS_POSITION)});
    EXPECT_EQ(Player.Error(), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(MediaPlayerTest, PlayRewindsOnlyAtTheEndWhenAutoRewindIsOn)
{
    struct Case {
        bool AutoRewind;
        DWORD_PTR Position, Length;
        bool Rewinds;
    };
    const Case Cases[] = {{true, 5000, 5000, true}, {true, 0, 5000, false}, {true, 4999, 5000, false},
                          {false, 5000, 5000, false}};
    for (const Case& C : Cases) {
        OpenFile();
        Player.SetAutoRewind(C.AutoRewind);
        Service.PositionAnswer = C.Position;
        Service.LengthAnswer = C.Length;
        Player.Play();
        const MCIDEVICEID D = Player.DeviceID();
        std::vector<Sent> Expected;
        if (C.AutoRewind)
            Expected = {StatusOf(D, MCI_STATUS_POSITION), StatusOf(D, MCI_STATUS_LENGTH)};
        if (C.Rewinds)
            Expected.push_back(Command(D, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT));
        Expected.push_back(Command(D, MCI_PLAY, MCI_NOTIFY, Set));
        EXPECT_EQ(Service.Take(), Expected) << C.Position << "/" << C.Length << " rewind " << C.AutoRewind;
    }
    EXPECT_TRUE(TMediaPlayer(nullptr).AutoRewind()) << "on by default";
}

TEST_F(MediaPlayerTest, StopSeekAndLengthSendTheirCommands)
{
    OpenFile();
    Service.LengthAnswer = 183500;
    EXPECT_EQ(Player.Length(), 183500);
    Player.Stop();
    Player.SetPosition(99999);
    Player.SetPosition(-1);
    const std::vector<Sent> Expected{StatusOf(7, MCI_STATUS_LENGTH),
                                     Command(7, MCI_STOP, MCI_WAIT, Set), SeekTo(7, 99999), SeekTo(7, 0xFFFFFFFFu)};
    EXPECT_EQ(Service.Take(), Expected);
}

TEST_F(MediaPlayerTest, ModeAndTimeFormatAskAndSetTheDevice)
{
    OpenFile();
    const struct {
        DWORD_PTR Answer;
        TMPModes Mode;
    } Modes[] = {{MCI_MODE_PLAY, mpPlaying}, {MCI_MODE_STOP, mpStopped}, {0, mpNotReady}};
    for (const auto& M : Modes) {
        Service.OtherAnswers[MCI_STATUS_MODE] = M.Answer;
        EXPECT_EQ(Player.Mode(), M.Mode) << M.Answer;
    }
    Service.OtherAnswers[MCI_STATUS_TIME_FORMAT] = 0x100;
    EXPECT_EQ(Player.TimeFormat(), 0x100u);
    Service.Results[MCI_SET] = MCIERR_BAD_TIME_FORMAT;
    Player.SetTimeFormat(MCI_FORMAT_MILLISECONDS);
    EXPECT_EQ(Player.Error(), MCIERR_BAD_TIME_FORMAT) << "recorded, not raised";
    Sent Set = Command(7, MCI_SET, MCI_WAIT | MCI_SET_TIME_FORMAT);
    Set.Item = MCI_FORMAT_MILLISECONDS;
    const std::vector<Sent> Expected{StatusOf(7, MCI_STATUS_MODE), StatusOf(7, MCI_STATUS_MODE),
                                     StatusOf(7, MCI_STATUS_MODE), StatusOf(7, MCI_STATUS_TIME_FORMAT), Set};
    EXPECT_EQ(Service.Take(), Expected);
}

TEST_F(MediaPlayerTest, ResultsOfCommandsAreRecordedNotRaised)
{
    OpenFile();
    Service.Results[MCI_SEEK] = MCIERR_OUTOFRANGE;
    Player.SetPosition(700000);
    EXPECT_EQ(Player.Error(), MCIERR_OUTOFRANGE);
    Service.Results[MCI_PLAY] = MCIERR_NO_AUDIO_OUTPUT;
    Player.Play();
    EXPECT_EQ(Player.Error(), MCIERR_NO_AUDIO_OUTPUT);
    Player.Stop();
    EXPECT_EQ(Player.Error(), 0u);
}

TEST_F(MediaPlayerTest, CloseAndDestructionCloseTheDeviceOnce)
{
    OpenFile();
    Player.Close();
    Player.Close();
    EXPECT_EQ(Service.Take(), std::vector<Sent>{Command(7, MCI_CLOSE, MCI_WAIT, Set)});
    EXPECT_EQ(Player.DeviceID(), 0u);
    {
        TMediaPlayer Other(nullptr);
        Other.SetFileName("/x.mp2");
        Other.Open();
        Service.Take();
    }
    EXPECT_EQ(Service.Take(), std::vector<Sent>{Command(8, MCI_CLOSE, MCI_WAIT, Set)});
}

TEST_F(MediaPlayerTest, NoticesReachOnNotifyOnTheUiThreadOnlyForTheOpenDevice)
{
    struct Case {
        uint32_t Code;
        TMPNotifyValues Value;
    };
    const Case Cases[] = {{MCI_NOTIFY_SUCCESSFUL, nvSuccessful}, {MCI_NOTIFY_SUPERSEDED, nvSuperseded},
                          {MCI_NOTIFY_ABORTED, nvAborted}, {MCI_NOTIFY_FAILURE, nvFailure}};
    std::vector<std::thread::id> Calls;
    Player.OnNotify = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &Player);
        Calls.push_back(std::this_thread::get_id());
    };
    OpenFile();
    ASSERT_NE(Service.LastSink, nullptr);
    for (const Case& C : Cases) {
        Calls.clear();
        std::thread([&] { Service.LastSink->Notify(Player.DeviceID(), C.Code); }).join();
        EXPECT_TRUE(Calls.empty()) << "delivered through the event loop, not on the sending thread";
        QCoreApplication::processEvents();
        EXPECT_EQ(Calls, std::vector<std::thread::id>{std::this_thread::get_id()});
        EXPECT_EQ(Player.NotifyValue(), C.Value);
    }

    // A notice of the previous device, still queued when the next file opens, is dropped.
    Calls.clear();
    const MCIDEVICEID Old = Player.DeviceID();
    std::thread([&] { Service.LastSink->Notify(Old, MCI_NOTIFY_ABORTED); }).join();
    OpenFile("/next.mp3");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(Player.NotifyValue(), nvFailure) << "unchanged";
}

// The level is kept while nothing is open and goes to the open device and to each one opened after,
// unless it is the normal one they open at; a level the device tells of is read from it before
// OnVolumeChange, and one of a device no longer held is stale.
TEST_F(MediaPlayerTest, VolumeGoesToTheOpenDeviceAndToEachOneOpenedAfter)
{
    int Told = 0;
    Player.OnVolumeChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &Player);
        ++Told;
    };
    EXPECT_EQ(Player.Volume(), MCI_VOLUME_NORMAL);
    Player.SetVolume(400);
    EXPECT_TRUE(Service.Take().empty()) << "nothing open: kept for the next";
    EXPECT_EQ(Player.Volume(), 400u);
    Player.SetFileName("/a.mp3");
    Player.Open();
    std::vector<Sent> Expected = OpenSequence(7, "/a.mp3");
    Expected.push_back(VolumeOf(7, 400));
    EXPECT_EQ(Service.Take(), Expected);

    Service.Results[MCI_SETAUDIO] = MCIERR_NO_AUDIO_OUTPUT;
    Player.SetVolume(650);
    EXPECT_EQ(Service.Take(), std::vector<Sent>{VolumeOf(7, 650)});
    EXPECT_EQ(Player.Error(), MCIERR_NO_AUDIO_OUTPUT) << "recorded, not raised";
    Service.Results.clear();

    Service.OtherAnswers[MCI_DGV_STATUS_VOLUME] = 300;
    std::thread([&] { Service.LastSink->VolumeChanged(7); }).join();
    EXPECT_EQ(Told, 0) << "delivered through the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(Told, 1);
    EXPECT_EQ(Player.Volume(), 300u);
    EXPECT_EQ(Service.Take(), std::vector<Sent>{StatusOf(7, MCI_DGV_STATUS_VOLUME)});

    Service.LastSink->VolumeChanged(7);
    Player.SetVolume(MCI_VOLUME_NORMAL);
    Player.SetFileName("/b.mp3");
    Player.Open();
    QCoreApplication::processEvents();
    EXPECT_EQ(Told, 1) << "stale";
    Expected = {VolumeOf(7, MCI_VOLUME_NORMAL), Command(7, MCI_CLOSE, MCI_WAIT, Set)};
    for (const Sent& S : OpenSequence(8, "/b.mp3"))
        Expected.push_back(S);
    EXPECT_EQ(Service.Take(), Expected) << "a device opens at the normal level";
    EXPECT_EQ(Player.Volume(), MCI_VOLUME_NORMAL);
}

// What the hook heard: the change, and how many commands had gone out by then.
struct Told {
    TMPChanges Change;
    size_t Sent;
    bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const Told& T)
{
    return Out << "{change " << T.Change << ", after " << T.Sent << " commands}";
}

class MediaPlayerHook : public MediaPlayerTest {
protected:
    MediaPlayerHook()
    {
        Player.OnPlaybackChange = [this](TObject* Sender) {
            EXPECT_EQ(Sender, &Player);
            Heard.push_back({Player.PlaybackChange(), Service.Log.size()});
        };
    }
    std::vector<Told> Heard;
};

// Each command that can change playback tells the hook once, after all its commands went out and
// whatever their result; Play's rewind is a seek, told as soon as it went out. Queries, refusals for
// want of a device and a close of nothing tell nothing.
TEST_F(MediaPlayerHook, EveryPlaybackCommandTellsOnceItsCommandsWentOut)
{
    struct TExpected {
        TExpected(TMPChanges Change, size_t ToCome = 0) : Change(Change), ToCome(ToCome) {}
        TMPChanges Change;
        size_t ToCome; // commands of the call still to go out when the hook hears it
    };
    const struct {
        const char* Name;
        bool Opened;
        std::function<void()> Act;
        std::vector<TExpected> Expected;
    } Cases[] = {
        {"open", false, [&] { Player.Open(); }, {pcOpen}},
        {"open over an open song", true, [&] { Player.Open(); }, {pcOpen}},
        {"failed open", true,
         [&] {
             Service.Results[MCI_OPEN] = MCIERR_FILE_NOT_FOUND;
             EXPECT_TRUE(DeviceErrorOf([&] { Player.Open(); }));
         },
         {pcOpen}},
        {"close", true, [&] { Player.Close(); }, {pcClose}},
        {"close of nothing", false, [&] { Player.Close(); }, {}},
        {"play", true, [&] { Player.Play(); }, {pcPlay}},
        {"play at the end, rewound first", true,
         [&] {
             Service.PositionAnswer = Service.LengthAnswer = 5000;
             Player.Play();
         },
         {{pcSeek, 1}, {pcPlay}}},
        {"play the device refuses", true,
         [&] {
             Service.Results[MCI_PLAY] = MCIERR_NO_AUDIO_OUTPUT;
             Player.Play();
         },
         {pcPlay}},
        {"stop", true, [&] { Player.Stop(); }, {pcStop}},
        {"seek", true, [&] { Player.SetPosition(500); }, {pcSeek}},
        {"queries and the time format", true,
         [&] {
             Player.Position();
             Player.Length();
             Player.Mode();
             Player.SetTimeFormat(Player.TimeFormat());
         },
         {}},
        {"play without a device", false, [&] { EXPECT_TRUE(DeviceErrorOf([&] { Player.Play(); })); }, {}},
        {"stop without a device", false, [&] { EXPECT_TRUE(DeviceErrorOf([&] { Player.Stop(); })); }, {}},
        {"seek without a device", false, [&] { EXPECT_TRUE(DeviceErrorOf([&] { Player.SetPosition(1); })); }, {}},
    };
    for (const auto& C : Cases) {
        Service.Results.clear();
        Service.PositionAnswer = 0; // at the start of a song, so a Play does not rewind
        Service.LengthAnswer = 9000;
        if (C.Opened)
            OpenFile();
        else
            Player.Close();
        Service.Take();
        Heard.clear();
        C.Act();
        std::vector<Told> Expected;
        for (const TExpected& E : C.Expected)
            Expected.push_back({E.Change, Service.Log.size() - E.ToCome});
        EXPECT_EQ(Heard, Expected) << C.Name;
    }
}

// A notice or a length change of the open device tells the hook before its own event, the notice's value
// already read; one of a device no longer held, and the player's destruction, tell nothing.
TEST_F(MediaPlayerHook, NoticesAndLengthChangesTellBeforeTheirOwnEvents)
{
    std::vector<std::string> Order;
    Player.OnNotify = [&](TObject*) { Order.push_back("notify"); };
    Player.OnLengthChange = [&](TObject*) { Order.push_back("length"); };
    OpenFile();
    Heard.clear();
    const MCIDEVICEID Device = Player.DeviceID();
    Service.LastSink->Notify(Device, MCI_NOTIFY_ABORTED);
    Service.LastSink->LengthChanged(Device);
    QCoreApplication::processEvents();
    EXPECT_EQ(Heard, (std::vector<Told>{{pcNotify, 0}, {pcLength, 0}}));
    EXPECT_EQ(Order, (std::vector<std::string>{"notify", "length"}));
    EXPECT_EQ(Player.NotifyValue(), nvAborted);

    Service.LastSink->Notify(Device, MCI_NOTIFY_SUCCESSFUL);
    Service.LastSink->LengthChanged(Device);
    OpenFile("/next.mp3");
    Heard.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Heard.empty()) << "stale";

    bool Told = false;
    {
        TMediaPlayer Other(nullptr);
        Other.SetFileName("/other.mp3");
        Other.Open();
        Other.OnPlaybackChange = [&](TObject*) { Told = true; };
    }
    EXPECT_FALSE(Told) << "destroyed";
}

TEST(MediaPlayerLifetime, NoticeQueuedForADestroyedPlayerIsNeverDelivered)
{
    Recorder Service;
    bool Called = false;
    {
        TMediaPlayer Player(nullptr);
        Player.OnNotify = [&](TObject*) { Called = true; };
        Player.SetFileName("/a.mp3");
        Player.Open();
        Service.LastSink->Notify(Player.DeviceID(), MCI_NOTIFY_SUCCESSFUL);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(Called);
}

} // namespace
