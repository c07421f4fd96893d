// Play, Stop, the position poll, the user's seek and the clock, through the recording media service.
#include "MainWindowFakes.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace {

// Calls OnPaint as each paint of the watched widget begins.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget& Watched, std::function<void()> OnPaint) : FOnPaint(std::move(OnPaint))
    {
        Watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            FOnPaint();
        return false;
    }

private:
    std::function<void()> FOnPaint;
};

const Sent PositionQuery{1, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, false, MCI_STATUS_POSITION, ""};
const Sent LengthQuery{1, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, false, MCI_STATUS_LENGTH, ""};
const Sent Rewind{1, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, false, 0, ""};
const Sent PlayCommand{1, MCI_PLAY, MCI_NOTIFY, true, 0, ""};
const Sent StopCommand{1, MCI_STOP, MCI_WAIT, true, 0, ""};
Sent SeekTo(uint32_t To) { return {1, MCI_SEEK, MCI_WAIT | MCI_TO, true, To, ""}; }

class Playback : public testing::Test {
protected:
    void OpenASong()
    {
        Dialog.Chosen = Files.Tagged("song.mp3", {"Song", "", "", "", "", 0});
        Form->OpenClick(Form->Open);
        Mci.Take();
    }

    MciRecorder Mci;
    DialogFake Dialog;
    TagFiles Files;
    TComponent Owner{nullptr};
    TForm1* Form = new TForm1(&Owner);
};

TEST_F(Playback, BeforeAnyOpenEveryCommandFailsAndNothingIsSent)
{
    const std::pair<const char*, std::function<void()>> Commands[] = {
        {"Play", [&] { Form->PlayClick(Form->Play); }},
        {"Stop", [&] { Form->StopClick(Form->Stop); }},
        {"track bar change", [&] { Form->TrackBar1Change(Form->TrackBar1); }},
        {"a step on the track bar", [&] { QTest::keyPress(Form->TrackBar1, Qt::Key_Right); }},
    };
    for (const auto& [Name, Run] : Commands) {
        for (int Press = 0; Press < 2; ++Press) {
            try {
                Run();
                ADD_FAILURE() << Name << ": no error";
            } catch (const EMCIDeviceError& Error) {
                EXPECT_EQ(Error.Message(), "No MCI device open") << Name;
            }
        }
        EXPECT_TRUE(Mci.Take().empty()) << Name;
    }
}

TEST_F(Playback, ButtonsAndTrackBarSendTheirExactCommands)
{
    OpenASong();
    const struct {
        const char* Name;
        int32_t Position, Length;
        std::function<void()> Run;
        std::vector<Sent> Expected;
    } Cases[] = {
        {"play from the middle", 500, 9000, [&] { Form->PlayClick(Form->Play); }, {PositionQuery, LengthQuery, PlayCommand}},
        {"play at the end rewinds", 9000, 9000, [&] { Form->PlayClick(Form->Play); },
         {PositionQuery, LengthQuery, Rewind, PlayCommand}},
        {"play at the start", 0, 9000, [&] { Form->PlayClick(Form->Play); }, {PositionQuery, LengthQuery, PlayCommand}},
        {"stop sends no seek", 500, 9000, [&] { Form->StopClick(Form->Stop); }, {StopCommand}},
        {"seek goes to the bar's position", 0, 9000,
         [&] {
             Form->TrackBar1->SetPosition(1234);
             Form->TrackBar1Change(Form->TrackBar1);
         },
         {SeekTo(1234)}},
        {"seek past the length is sent too", 0, 9000,
         [&] {
             Form->TrackBar1->SetPosition(99999);
             Form->TrackBar1Change(Form->TrackBar1);
         },
         {SeekTo(99999)}},
    };
    for (const auto& C : Cases) {
        Mci.Position = C.Position;
        Mci.Length = C.Length;
        C.Run();
        EXPECT_EQ(Mci.Take(), C.Expected) << C.Name;
    }
}

// The thumb shows a moving song up to a pixel late: a step of the user's asks where the song is first
// and seeks from there, so a step forward never goes back.
TEST_F(Playback, AStepOnTheTrackBarStartsFromWhereTheSongIs)
{
    OpenASong();
    Form->TrackBar1->SetPosition(500);
    Mci.Position = 700;
    const std::pair<Qt::Key, uint32_t> Cases[] = {{Qt::Key_Right, 701}, {Qt::Key_PageDown, 702}, {Qt::Key_Left, 699}};
    for (const auto& [Key, To] : Cases) {
        QTest::keyPress(Form->TrackBar1, Key);
        EXPECT_EQ(Mci.Take(), (std::vector<Sent>{PositionQuery, SeekTo(To)})) << To;
        EXPECT_EQ(Form->TrackBar1->Position(), int(To));
    }
}

// A key or a channel click held while the song plays on: the press seeks a step from where the song is,
// and the release seeks where the song has got to meanwhile, not back to the thumb the press left. The
// hold is the song's advance (positions read as milliseconds here), so no time need pass; the channel
// therefore does not repeat. The thumb of position 701 stands at the bar's left end, a click at pixel
// 140 is right of it.
TEST_F(Playback, AReleaseSeeksWhereTheSongHasGot)
{
    OpenASong();
    const struct {
        const char* Name;
        std::function<void()> Press, Release;
        int32_t Step;
    } Holds[] = {
        {"Right", [&] { QTest::keyPress(Form->TrackBar1, Qt::Key_Right); },
         [&] { QTest::keyRelease(Form->TrackBar1, Qt::Key_Right); }, 1},
        {"channel click",
         [&] { QTest::mousePress(Form->TrackBar1, Qt::LeftButton, Qt::NoModifier, {140, 8}); },
         [&] { QTest::mouseRelease(Form->TrackBar1, Qt::LeftButton, Qt::NoModifier, {140, 8}); }, 2},
    };
    for (const auto& Hold : Holds)
        for (const int32_t HeldMs : {150, 1000}) {
            Form->TrackBar1->SetPosition(500);
            Mci.Position = 700;
            Hold.Press();
            EXPECT_EQ(Mci.Take(), (std::vector<Sent>{PositionQuery, SeekTo(700 + Hold.Step)})) << Hold.Name;
            Mci.Position = 700 + Hold.Step + HeldMs;
            Hold.Release();
            EXPECT_EQ(Mci.Take(), (std::vector<Sent>{PositionQuery, SeekTo(Mci.Position)})) << Hold.Name << HeldMs;
        }
}

TEST_F(Playback, ClicksReachTheHandlers)
{
    OpenASong();
    Mci.Length = 100;
    const std::pair<TColorButton*, std::vector<Sent>> Cases[] = {
        {Form->Play, {PositionQuery, LengthQuery, PlayCommand}},
        {Form->Stop, {StopCommand}},
    };
    for (const auto& [Button, Expected] : Cases) {
        for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent Event(Type, QPointF(10, 10), Button->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                              Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Button, &Event);
        }
        EXPECT_EQ(Mci.Take(), Expected) << Button->Caption();
    }
}

TEST_F(Playback, ThePollClampsIntoTheBarAndNeverSeeks)
{
    OpenASong();
    int Changes = 0;
    auto Seek = Form->TrackBar1->OnChange;
    Form->TrackBar1->OnChange = [&](TObject* Sender) {
        ++Changes;
        Seek(Sender);
    };
    const std::pair<int32_t, int> Cases[] = {
        {500, 500}, {500, 500}, {99999, 99999}, {150000, 99999}, {99998, 99998}, {-5, 0}, {0, 0}, {42, 42},
    };
    for (const auto& [Answer, Expected] : Cases) {
        Mci.Position = Answer;
        Form->Timer1Timer(Form->Timer1);
        EXPECT_EQ(Form->TrackBar1->Position(), Expected) << Answer;
        EXPECT_EQ(Mci.Take(), std::vector<Sent>{PositionQuery}) << Answer;
    }
    EXPECT_EQ(Changes, 0);
}

TEST_F(Playback, ThePollQueriesWithoutADeviceToo)
{
    Mci.Position = 777;
    Form->Timer1Timer(Form->Timer1);
    Sent Query = PositionQuery;
    Query.Device = 0;
    EXPECT_EQ(Mci.Take(), std::vector<Sent>{Query});
    EXPECT_EQ(Form->TrackBar1->Position(), 777);
}

// The poll's first tick comes on the event loop's next pass, not at the scheduler's next whole second.
TEST_F(Playback, TheOpenCommandSwitchesThePollOnAndItFollowsAtOnce)
{
    EXPECT_FALSE(Form->Timer1->Enabled());
    Mci.Position = 321;
    OpenASong();
    EXPECT_TRUE(Form->Timer1->Enabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->TrackBar1->Position(), 321);
}

std::string Now(const TLongTimeFormat& Format)
{
    const std::time_t T = std::time(nullptr);
    std::tm Local{};
    localtime_r(&T, &Local);
    return Format.Format(Local.tm_hour, Local.tm_min, Local.tm_sec);
}

// The clock shows the time of day; the first tick, delivered here, replaces the designed "time". A
// second may turn between reading the clock here and in the tick, so the check allows one retry.
void ExpectClockShowsNow(TForm1& Form, const TLongTimeFormat& Format)
{
    for (int Try = 0; Try < 2; ++Try) {
        const std::string Before = Now(Format);
        TScheduler::OfApplication()->Tick();
        if (Before == Now(Format)) {
            EXPECT_EQ(Form.Label1->Caption(), Before);
            return;
        }
    }
    ADD_FAILURE() << "the clock turned twice";
}

TEST_F(Playback, TheClockShowsTheTimeInTheUsersFormatAndFollowsALocaleChange)
{
    unsetenv("LC_ALL");
    ASSERT_NE(TLongTimeFormat::FromLocale("en_US.UTF-8").Format(21, 15, 0),
              TLongTimeFormat::FromLocale("de_DE.UTF-8").Format(21, 15, 0));
    EXPECT_EQ(Form->Label1->Caption(), "time");
    setenv("LC_TIME", "de_DE.UTF-8", 1);
    auto German = std::make_unique<TForm1>(nullptr);
    ExpectClockShowsNow(*German, TLongTimeFormat::FromLocale("de_DE.UTF-8"));

    setenv("LC_TIME", "en_US.UTF-8", 1);
    ExpectClockShowsNow(*German, TLongTimeFormat::FromLocale("de_DE.UTF-8"));
    QEvent Change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(German.get(), &Change);
    ExpectClockShowsNow(*German, TLongTimeFormat::FromLocale("en_US.UTF-8"));
    unsetenv("LC_TIME");
}

// The clock's first tick comes before the window's first frame, so "time" is never seen.
TEST_F(Playback, TheClockShowsTheTimeInTheWindowsFirstFrame)
{
    std::optional<std::string> Painted; // what the label showed when it was first painted
    PaintWatch Watch(*Form->Label1, [&] {
        if (!Painted)
            Painted = Form->Label1->Caption();
    });
    Form->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Painted.has_value(); }, 5000));
    EXPECT_NE(*Painted, "time");
}

// A tick that comes while the wall clock reads half a millisecond short of a whole second (an asked-for
// tick just before it, or a clock running a hair slow) stands for that second, and the clock shows it.
TEST_F(Playback, TheClockShowsTheSecondItsTickStandsFor)
{
    using namespace std::chrono;
    TScheduler& Scheduler = *TScheduler::OfApplication();
    const TScheduler::TSources Kept = Scheduler.Sources();
    const system_clock::time_point Second = floor<seconds>(system_clock::now()) + 10s;
    TScheduler::TSources Early = Kept;
    Early.Wall = [Second] { return Second - 500us; };
    Scheduler.SetSources(Early);
    Scheduler.Tick();
    Scheduler.SetSources(Kept);

    const std::time_t T = system_clock::to_time_t(Second);
    std::tm Local{};
    localtime_r(&T, &Local);
    EXPECT_EQ(Form->Label1->Caption(), TLongTimeFormat::FromLocale().Format(Local.tm_hour, Local.tm_min, Local.tm_sec));
}

} // namespace
