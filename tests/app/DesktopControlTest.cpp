// The desktop's media controls on a private session bus, called through QtDBus as the desktop calls
// them, on the main window over the real media service (an output that paces like a sound card).
#include "FileUri.h"
#include "SongFile.h"
#include "WindowOnABus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEvent>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <utility>

namespace {

const QString Service = QStringLiteral("org.mpris.MediaPlayer2.orrelin");
const QString Path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString Root = QStringLiteral("org.mpris.MediaPlayer2");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString NoDevice = QStringLiteral("No MCI device open");

// What the desktop receives: the properties each PropertiesChanged named, and each Seeked position.
class Listener : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantMap> Changes;
    std::vector<qlonglong> Seeks;

    // The last change that names Property, if any.
    QVariant Last(const QString& Property) const
    {
        for (auto It = Changes.rbegin(); It != Changes.rend(); ++It)
            if (It->contains(Property))
                return It->value(Property);
        return {};
    }

public Q_SLOTS:
    void PropertiesChanged(const QString& Interface, const QVariantMap& Changed, const QStringList&)
    {
        if (Interface == Player)
            Changes.push_back(Changed);
    }
    void Seeked(qlonglong Position) { Seeks.push_back(Position); }
};

// Counts the close events a window gets.
class CloseWatch : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        Count += Event->type() == QEvent::Close;
        return false;
    }
};

QVariantMap MapOf(const QVariant& Value)
{
    return Value.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(Value.value<QDBusArgument>()) : Value.toMap();
}

// Holds the reads of the background scan (its thread is named "scan") while closed, so the length it
// finds comes after the open.
class ScanGate {
public:
    explicit ScanGate() { SetSongReadHold(&Hold); }
    ~ScanGate()
    {
        Open();
        SetSongReadHold(nullptr);
    }
    static void Open()
    {
        std::lock_guard Lock(Mutex);
        Closed = false;
        Changed.notify_all();
    }

private:
    static ssize_t Hold(ssize_t Got)
    {
        char Name[16] = {};
        pthread_getname_np(pthread_self(), Name, sizeof Name);
        std::unique_lock Lock(Mutex);
        if (std::strcmp(Name, "scan") == 0)
            Changed.wait(Lock, [] { return !Closed; });
        return Got;
    }
    static inline std::mutex Mutex;
    static inline std::condition_variable Changed;
    static inline bool Closed = true;
};

class DesktopControl : public WindowOnABus {
protected:
    void SetUp() override
    {
        WindowOnABus::SetUp();
        for (const char* Signal : {"PropertiesChanged", "Seeked"}) {
            const bool Seeked = std::string(Signal) == "Seeked";
            ASSERT_TRUE(Client.connect(Service, Path, Seeked ? Player : "org.freedesktop.DBus.Properties", Signal, &Heard,
                                       Seeked ? SLOT(Seeked(qlonglong)) : SLOT(PropertiesChanged(QString, QVariantMap, QStringList))));
        }
    }

    // A call as the desktop makes it; the event loop runs meanwhile, so this thread can answer.
    QDBusMessage Call(const QString& Interface, const QString& Method, const QVariantList& Arguments = {})
    {
        QDBusMessage Message = QDBusMessage::createMethodCall(Service, Path, Interface, Method);
        Message.setArguments(Arguments);
        return Client.call(Message, QDBus::BlockWithGui);
    }
    QVariant Property(const QString& Interface, const QString& Name)
    {
        const QDBusMessage Reply = Call("org.freedesktop.DBus.Properties", "Get", {Interface, Name});
        EXPECT_EQ(Reply.type(), QDBusMessage::ReplyMessage) << Name.toStdString() << ": " << Reply.errorMessage().toStdString();
        return Reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariant Of(const QString& Name) { return Property(Player, Name); }
    QString Status() { return Of("PlaybackStatus").toString(); }
    qlonglong Position() { return Of("Position").toLongLong(); }
    QVariantMap Metadata() { return MapOf(Of("Metadata")); }
    // Waits for a change, heard after the one the last Says found, that gives Property this Value.
    bool Says(const QString& Property, const QVariant& Value)
    {
        return WaitFor([&] {
            for (; Said < Heard.Changes.size(); ++Said)
                if (Heard.Changes[Said].value(Property, QVariant()) == Value) {
                    ++Said;
                    return true;
                }
            return false;
        });
    }

    // Through the window's Open button and its dialog, as the user opens a song.
    void Open(const std::string& File)
    {
        Dialog.Chosen = File;
        Form->Open->OnClick(Form->Open);
    }
    Listener Heard;
    size_t Said = 0;
};

TEST_F(DesktopControl, WithNothingOpenTheCommandsAnswerTheDeviceErrorAndNoBoxShows)
{
    const QDBusObjectPath NoTrack("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    const struct {
        const char* Method;
        QVariantList Arguments;
    } Commands[] = {{"Play", {}},
                    {"Pause", {}},
                    {"Stop", {}},
                    {"PlayPause", {}},
                    {"Seek", {qlonglong(1000000)}},
                    {"SetPosition", {QVariant::fromValue(NoTrack), qlonglong(1000000)}}};
    for (const auto& C : Commands) {
        const QDBusMessage Reply = Call(Player, C.Method, C.Arguments);
        EXPECT_EQ(Reply.type(), QDBusMessage::ErrorMessage) << C.Method;
        EXPECT_EQ(Reply.errorName(), "org.freedesktop.DBus.Error.Failed") << C.Method;
        EXPECT_EQ(Reply.errorMessage(), NoDevice) << C.Method;
    }
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Status(), "Stopped");
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(Metadata(), (QVariantMap{{"mpris:trackid", QVariant::fromValue(NoTrack)}}));
    for (const char* Name : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"})
        EXPECT_FALSE(Of(Name).toBool()) << Name;
    EXPECT_TRUE(Of("CanControl").toBool());
    for (const char* Name : {"Rate", "MinimumRate", "MaximumRate"})
        EXPECT_EQ(Of(Name).toDouble(), 1.0) << Name;
}

TEST_F(DesktopControl, TheRootInterfaceNamesThePlayerRaisesItsWindowAndQuits)
{
    EXPECT_EQ(Property(Root, "Identity").toString(), "Orrelin");
    EXPECT_EQ(Property(Root, "DesktopEntry").toString(), "io.github.orrelin.Orrelin");
    EXPECT_TRUE(Property(Root, "CanRaise").toBool());
    EXPECT_TRUE(Property(Root, "CanQuit").toBool());
    EXPECT_FALSE(Property(Root, "HasTrackList").toBool());
    EXPECT_FALSE(Property(Root, "CanSetFullscreen").toBool());
    EXPECT_EQ(Call("org.freedesktop.DBus.Properties", "Set", {Root, "Fullscreen", QVariant::fromValue(QDBusVariant(true))}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_FALSE(Property(Root, "Fullscreen").toBool()) << "a window of fixed size";
    EXPECT_EQ(Property(Root, "SupportedUriSchemes").toStringList(), QStringList{"file"});
    EXPECT_EQ(Property(Root, "SupportedMimeTypes").toStringList(), QStringList{"audio/mpeg"});
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Call(Root, "Raise").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(Form->isVisible());

    // As the window manager's close box: the main window gets a close, which ends the program.
    CloseWatch Closes;
    Form->installEventFilter(&Closes);
    EXPECT_EQ(Call(Root, "Quit").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(WaitFor([&] { return !Form->isVisible(); }));
    EXPECT_EQ(Closes.Count, 1);
    Form->removeEventFilter(&Closes);
}

// One song at a time: there is no next or previous one, and asking for it changes nothing.
TEST_F(DesktopControl, NextAndPreviousAnswerAndChangeNothing)
{
    for (const char* Method : {"Next", "Previous"})
        EXPECT_EQ(Call(Player, Method).type(), QDBusMessage::ReplyMessage) << Method << " with nothing open";
    Open(Song("one.mp3", 3));
    const QVariantMap Track = Metadata();
    Call(Player, "SetPosition", {Track.value("mpris:trackid"), qlonglong(1000000)});
    ASSERT_EQ(Call(Player, "Play").type(), QDBusMessage::ReplyMessage);
    const size_t Seeks = Heard.Seeks.size();
    for (const char* Method : {"Next", "Previous"}) {
        EXPECT_EQ(Call(Player, Method).type(), QDBusMessage::ReplyMessage) << Method;
        EXPECT_EQ(Status(), "Playing") << Method;
        EXPECT_GE(Position(), 1000000) << Method;
        EXPECT_EQ(Metadata(), Track) << Method;
    }
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(Heard.Seeks.size(), Seeks) << "no jump";
    EXPECT_TRUE(Boxes.empty());
}

// The one rate there is: a write of 0 is a pause, as the interface has it, and any other changes nothing.
TEST_F(DesktopControl, ARateOfZeroPausesAndAnyOtherChangesNothing)
{
    const auto SetRate = [&](double Rate) {
        return Call("org.freedesktop.DBus.Properties", "Set", {Player, "Rate", QVariant::fromValue(QDBusVariant(Rate))});
    };
    EXPECT_EQ(SetRate(0.0).type(), QDBusMessage::ReplyMessage) << "with nothing open";
    Open(Song("rate.mp3", 3));
    ASSERT_EQ(Call(Player, "Play").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(SetRate(2.0).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Status(), "Playing");
    EXPECT_EQ(Of("Rate").toDouble(), 1.0);
    ASSERT_TRUE(WaitFor([&] { return Position() > 200000; })) << "inside the song, so a pause shows";
    EXPECT_EQ(SetRate(0.0).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Status(), "Paused");
    EXPECT_TRUE(Says("PlaybackStatus", "Paused"));
    EXPECT_TRUE(Boxes.empty());
}

// The volume is the media player's: kept with nothing open for the song opened next, and the open
// device's once there is one. Each write is told; below 0 is silence, above the normal level is it.
TEST_F(DesktopControl, VolumeIsTheSongsAndWithNothingOpenTheNextOnes)
{
    const auto SetVolume = [&](double Level) {
        return Call("org.freedesktop.DBus.Properties", "Set", {Player, "Volume", QVariant::fromValue(QDBusVariant(Level))});
    };
    const auto DeviceVolume = [&] {
        MCI_STATUS_PARMS Status{};
        Status.dwItem = MCI_DGV_STATUS_VOLUME;
        EXPECT_EQ(mciSendCommand(Form->MediaPlayer1->DeviceID(), MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, &Status), 0u);
        return Status.dwReturn;
    };
    EXPECT_EQ(Of("Volume").toDouble(), 1.0) << "each start is at the normal level";
    const struct {
        double Written, Read;
    } Cases[] = {{0.25, 0.25}, {-0.5, 0.0}, {2.0, 1.0}, {0.4, 0.4}};
    for (const auto& C : Cases) {
        EXPECT_EQ(SetVolume(C.Written).type(), QDBusMessage::ReplyMessage) << C.Written;
        EXPECT_EQ(Of("Volume").toDouble(), C.Read) << C.Written;
        EXPECT_TRUE(Says("Volume", C.Read)) << C.Written;
    }

    Open(Song("loud.mp3", 2));
    EXPECT_EQ(DeviceVolume(), 400u) << "the song opens at the level set before";
    ASSERT_EQ(Call(Player, "Play").type(), QDBusMessage::ReplyMessage);
    SetVolume(0.7);
    EXPECT_EQ(DeviceVolume(), 700u);
    EXPECT_EQ(Of("Volume").toDouble(), 0.7);
    EXPECT_TRUE(Says("Volume", 0.7));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(DesktopControl, OpenUriOpensALocalSongAndRefusesAnyOtherAddress)
{
    const std::string File = Song("sent song.mp3", 1, TagTexts{"Sent", "", "", "", "", 0});
    for (const char* Uri : {"http://example.org/song.mp3", "file://elsewhere/tmp/a.mp3", "song.mp3"}) {
        const QDBusMessage Refused = Call(Player, "OpenUri", {QString::fromUtf8(Uri)});
        EXPECT_EQ(Refused.type(), QDBusMessage::ErrorMessage) << Uri;
        EXPECT_EQ(Refused.errorName(), "org.freedesktop.DBus.Error.InvalidArgs") << Uri;
    }
    EXPECT_EQ(Form->MediaPlayer1->DeviceID(), 0u);

    EXPECT_EQ(Call(Player, "OpenUri", {QString::fromStdString(FileUri(File))}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(Says("CanPlay", true)) << "the desktop hears of the song";
    EXPECT_EQ(Form->title->Caption(), "Sent");
    EXPECT_EQ(Form->OpenDialog1->FileName(), File) << "as if chosen in the dialog";
    EXPECT_TRUE(Form->Timer1->Enabled());
}

// A name in Latin-1, as a file manager drops it: its byte escaped in the URI.
TEST_F(DesktopControl, ASongNamedInLatin1OpensFromADropAndItsAddressNamesTheSameBytes)
{
    const std::string File = Song("caf\xe9.mp3", 1, TagTexts{"Caf\xe9", "", "", "", "", 0});
    const QUrl Dropped = QUrl::fromEncoded(QByteArray::fromStdString(FileUri(File)));
    ASSERT_TRUE(Dropped.toEncoded().endsWith("/caf%E9.mp3")) << Dropped.toEncoded().toStdString();
    ASSERT_TRUE(DropOn(Form, {Dropped}));
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    EXPECT_EQ(Form->MediaPlayer1->FileName(), File);
    EXPECT_EQ(Form->title->Caption(), "Caf\xe9");
    ASSERT_TRUE(Says("CanPlay", true));
    const QString Url = Metadata().value("xesam:url").toString();
    EXPECT_TRUE(Url.endsWith("/caf%E9.mp3")) << Url.toStdString();
    EXPECT_EQ(LocalFileFromUri(Url.toStdString()), File);
}

TEST_F(DesktopControl, WithoutABusOrWithTheNamesTakenNothingIsServed)
{
    TDesktopControl Unserved(*Form);
    EXPECT_FALSE(Unserved.Register(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none")));

    // A second program started by hand: the first keeps serving.
    TDesktopControl Second(*Form);
    const QDBusConnection Other = Bus->Connect(QStringLiteral("second%1").arg(Connections));
    EXPECT_FALSE(Second.Register(Other));
    QDBusConnection::disconnectFromBus(Other.name());
    EXPECT_EQ(Call(Root, "Raise").type(), QDBusMessage::ReplyMessage);
}

TEST_F(DesktopControl, MetadataOfTheOpenSongAsTheLabelsShowIt)
{
    const std::string File = Song("tagged song.mp3", 2, TagTexts{"Caf\xE9 au lait", "Band", "Record", "2001", "Fine \xFC", 17});
    Open(File);
    ASSERT_TRUE(Says("CanPlay", true));
    for (const char* Name : {"CanPause", "CanSeek"})
        EXPECT_EQ(Heard.Last(Name), true) << Name;
    const QVariantMap Data = Metadata();
    EXPECT_EQ(MapOf(Heard.Last("Metadata")), Data) << "the signal carries what the property says";
    EXPECT_EQ(Data.value("xesam:title").toString(), QString::fromUtf8("Caf\u00e9 au lait"));
    EXPECT_EQ(Data.value("xesam:artist").toStringList(), QStringList{"Band"});
    EXPECT_EQ(Data.value("xesam:album").toString(), "Record");
    EXPECT_EQ(Data.value("xesam:genre").toStringList(), QStringList{"Rock"});
    EXPECT_EQ(Data.value("xesam:comment").toStringList(), QStringList{QString::fromUtf8("Fine \u00fc")});
    EXPECT_EQ(Data.value("xesam:url").toString(),
              "file://" + QString::fromLatin1(QByteArray::fromStdString(File).toPercentEncoding("/")));
    EXPECT_TRUE(Data.value("xesam:url").toString().endsWith("/tagged%20song.mp3"));
    const qlonglong Length = Data.value("mpris:length").toLongLong();
    Form->MediaPlayer1->SetTimeFormat(MCI_FORMAT_MILLISECONDS);
    EXPECT_EQ(Length, qlonglong(Form->MediaPlayer1->Length()) * 1000);
    EXPECT_NEAR(Length, 2000000, 100000);
    const QString Track = Data.value("mpris:trackid").value<QDBusObjectPath>().path();
    EXPECT_TRUE(Track.startsWith("/org/orrelin/track/")) << Track.toStdString();

    // The same file opened again is another song to the desktop; a dropped song without a tag has no texts.
    Open(File);
    EXPECT_NE(Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(), Track);
    ASSERT_TRUE(DropOn(Form, {LocalUrl(Song("plain.mp3", 1))}));
    ASSERT_TRUE(WaitFor([&] { return MapOf(Heard.Last("Metadata")).value("xesam:title") == ""; }));
    EXPECT_EQ(Metadata().value("xesam:artist").toStringList(), QStringList{});
    EXPECT_EQ(Metadata().value("xesam:genre").toStringList(), QStringList{});
}

TEST_F(DesktopControl, StatusFollowsPlayPauseStopAndTheSongsEnd)
{
    Open(Song("song.mp3", 2.5));
    EXPECT_EQ(Status(), "Stopped") << "at the start";

    EXPECT_EQ(Call(Player, "Play").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Status(), "Playing");
    EXPECT_TRUE(Says("PlaybackStatus", "Playing"));
    ASSERT_TRUE(WaitFor([&] { return Position() > 300000; })) << "the position moves while playing";

    EXPECT_EQ(Call(Player, "Pause").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Status(), "Paused");
    EXPECT_TRUE(Says("PlaybackStatus", "Paused"));
    const qlonglong Held = Position();
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(Position(), Held) << "the position holds while paused";

    Call(Player, "PlayPause");
    EXPECT_TRUE(Says("PlaybackStatus", "Playing"));
    EXPECT_GE(Position(), Held) << "play goes on from where it paused";
    Call(Player, "PlayPause");
    EXPECT_TRUE(Says("PlaybackStatus", "Paused"));
    Call(Player, "Stop");
    EXPECT_EQ(Status(), "Paused") << "Stop keeps the position inside the song";

    // The window's buttons reach the desktop too; the song's end is heard without a call.
    Form->Play->OnClick(Form->Play);
    EXPECT_TRUE(Says("PlaybackStatus", "Playing"));
    EXPECT_TRUE(Says("PlaybackStatus", "Stopped")) << "the song's end";
    EXPECT_EQ(Status(), "Stopped");
    EXPECT_EQ(Position(), Metadata().value("mpris:length").toLongLong());

    // Play at the end starts the song again, as the Play button does.
    Call(Player, "Play");
    EXPECT_EQ(Status(), "Playing");
    EXPECT_LT(Position(), 1000000);
    ASSERT_TRUE(WaitFor([&] { return Position() > 200000; }));
    Form->Stop->OnClick(Form->Stop);
    EXPECT_TRUE(Says("PlaybackStatus", "Paused"));
    EXPECT_TRUE(Boxes.empty());
}

// Play at the song's end rewinds first: the desktop hears of the jump back, whichever Play it was, once.
// A Play from inside the song is no jump.
TEST_F(DesktopControl, PlayAtTheEndRewindsAndTheDesktopHearsTheJump)
{
    constexpr double Seconds = 1.5;
    Open(Song("short.mp3", Seconds));
    Call(Player, "Play");
    ASSERT_TRUE(Says("PlaybackStatus", "Playing"));
    ASSERT_TRUE(Says("PlaybackStatus", "Stopped")) << "the song's end";
    EXPECT_TRUE(Heard.Seeks.empty()) << "a Play from the start";

    const std::pair<const char*, std::function<void()>> Plays[] = {
        {"the window's Play", [&] { Form->Play->OnClick(Form->Play); }},
        {"the bus's Play", [&] { Call(Player, "Play"); }},
    };
    for (const auto& [Name, Play] : Plays) {
        const size_t Seeks = Heard.Seeks.size();
        Play();
        ASSERT_TRUE(WaitFor([&] { return Heard.Seeks.size() > Seeks; })) << Name;
        EXPECT_LT(Heard.Seeks.back(), qlonglong(Seconds * 1e6 / 2)) << Name << ": back at the start";
        ASSERT_TRUE(Says("PlaybackStatus", "Stopped")) << Name << ": the song's end again";
        EXPECT_EQ(Heard.Seeks.size(), Seeks + 1) << Name;
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(DesktopControl, SeekAndSetPositionMoveWithinTheSong)
{
    Open(Song("seek.mp3", 3));
    const QDBusObjectPath Track = Metadata().value("mpris:trackid").value<QDBusObjectPath>();
    const qlonglong Length = Metadata().value("mpris:length").toLongLong();
    const uint32_t Format = Form->MediaPlayer1->TimeFormat();

    const struct {
        const char* Method;
        qlonglong Microseconds;
        qlonglong Expected;
    } Cases[] = {
        {"SetPosition", 1500000, 1500000},
        {"Seek", 500000, 2000000},
        {"Seek", -250000, 1750000},
        {"Seek", -60000000, 0},
        {"SetPosition", 1234567, 1234000}, // the device counts milliseconds
        {"Seek", std::numeric_limits<qlonglong>::max(), Length},
        {"SetPosition", -5, 0},
        {"SetPosition", 3600000000, Length},
    };
    const size_t SeeksBefore = Heard.Seeks.size();
    for (const auto& C : Cases) {
        const size_t Seeks = Heard.Seeks.size();
        const QVariantList Arguments = std::string(C.Method) == "Seek"
                                           ? QVariantList{C.Microseconds}
                                           : QVariantList{QVariant::fromValue(Track), C.Microseconds};
        EXPECT_EQ(Call(Player, C.Method, Arguments).type(), QDBusMessage::ReplyMessage) << C.Method;
        EXPECT_EQ(Position(), C.Expected) << C.Method << " " << C.Microseconds;
        ASSERT_TRUE(WaitFor([&] { return Heard.Seeks.size() > Seeks; })) << C.Method << " " << C.Microseconds;
        EXPECT_EQ(Heard.Seeks.back(), C.Expected);
    }
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(Heard.Seeks.size(), SeeksBefore + std::size(Cases)) << "one Seeked for each seek";
    EXPECT_EQ(Form->MediaPlayer1->TimeFormat(), Format) << "the window's unit is back";

    Call(Player, "SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/orrelin/track/0")), qlonglong(1000000)});
    EXPECT_EQ(Position(), Length) << "a position for another song is ignored";

    Call(Player, "SetPosition", {QVariant::fromValue(Track), qlonglong(1000000)});
    EXPECT_EQ(Status(), "Paused") << "moved inside the song";
    EXPECT_TRUE(WaitFor([&] { return Heard.Last("PlaybackStatus") == "Paused"; }));

    // A seek of the window's track bar is a jump the desktop hears of.
    const size_t Seeks = Heard.Seeks.size();
    Form->TrackBar1->SetPosition(500);
    Form->TrackBar1->OnChange(Form->TrackBar1);
    ASSERT_TRUE(WaitFor([&] { return Heard.Seeks.size() > Seeks; }));
    EXPECT_EQ(Heard.Seeks.back(), Position());
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(Heard.Seeks.size(), Seeks + 1);
}

// A song with no header whose frames change their rate: the open estimates its length, the scan
// counts it. The desktop hears the new length, and the thumb shows the same moment in the new span.
TEST_F(DesktopControl, TheLengthTheScanFindsReachesTheDesktopAndTheTrackBar)
{
    const std::string First = Fixtures.Read(Fixtures.Encode("first.raw", {.Seconds = 5, .LameOptions = "-V 4 -t"}));
    const std::string Second =
        Fixtures.Read(Fixtures.Encode("second.raw", {.Seconds = 3, .Rate = 48000, .LameOptions = "-V 4 -t"}));
    ScanGate Scan;
    Open(Fixtures.Write("joined.mp3", First + Second));
    ASSERT_TRUE(Says("CanPlay", true));
    const qlonglong Estimate = Metadata().value("mpris:length").toLongLong();
    Form->MediaPlayer1->SetPosition(50000);
    ASSERT_TRUE(WaitFor([&] { return Form->TrackBar1->Position() == 50000; }));

    ScanGate::Open();
    ASSERT_TRUE(WaitFor([&] { return MapOf(Heard.Last("Metadata")).value("mpris:length").toLongLong() != Estimate; }));
    const qlonglong Exact = MapOf(Heard.Last("Metadata")).value("mpris:length").toLongLong();
    EXPECT_NEAR(Exact, 8000000, 100000);
    EXPECT_EQ(Metadata().value("mpris:length").toLongLong(), Exact);
    ASSERT_TRUE(WaitFor([&] { return Form->TrackBar1->Position() != 50000; })) << "the thumb stays";
    // The lengths the desktop sees are whole milliseconds: the ratio is that near.
    EXPECT_NEAR(Form->TrackBar1->Position(), 50000.0 * double(Estimate) / double(Exact), 5);
}

} // namespace

#include "DesktopControlTest.moc"
