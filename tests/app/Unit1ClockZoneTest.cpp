// The clock follows a change of the system's time zone (travel, the desktop's settings) while the program
// runs, and keeps a zone the user set in TZ. The system's zone is changed as the desktop changes it, by
// replacing the link /etc/localtime, in a mount namespace of the test's own where a copy of /etc covers
// the system's; the machine's files stay as they are.
#include "Unit1.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The system's zone as this thread sees it, through a copy of /etc mounted over the system's.
class SystemZone {
public:
    // Why this thread cannot have an /etc of its own, or nothing.
    std::optional<std::string> Isolate()
    {
        if (unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of its own: ") + std::strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts not private: ") + std::strerror(errno);
        std::error_code Error;
        fs::copy("/etc", FCopy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, Error);
        if (Error)
            return "no copy of /etc: " + Error.message();
        if (mount(FCopy.c_str(), "/etc", nullptr, MS_BIND, nullptr) != 0)
            return std::string("no cover of /etc: ") + std::strerror(errno);
        FCovered = true;
        return std::nullopt;
    }

    ~SystemZone()
    {
        if (FCovered)
            umount("/etc");
        fs::remove_all(FCopy);
        tzset();
    }

    // As the desktop sets a zone: a new link takes the old one's place in one step.
    bool Set(const std::string& Zone)
    {
        std::error_code Error;
        fs::create_symlink("/usr/share/zoneinfo/" + Zone, "/etc/localtime.new", Error);
        if (!Error)
            fs::rename("/etc/localtime.new", "/etc/localtime", Error);
        return !Error;
    }

private:
    const fs::path FCopy = fs::temp_directory_path() / ("orrelin-etc-" + std::to_string(getpid()));
    bool FCovered = false;
};

// The time of day at a fixed offset from UTC, as the clock formats it.
std::string TimeAtOffset(int OffsetMinutes)
{
    const std::time_t Shifted = std::time(nullptr) + OffsetMinutes * 60;
    std::tm Utc{};
    gmtime_r(&Shifted, &Utc);
    return TLongTimeFormat::FromLocale().Format(Utc.tm_hour, Utc.tm_min, Utc.tm_sec);
}

// The clock is ticked here, and a second may turn between reading the time here and in the tick, so the
// check allows one retry. A change of the zone reaches the window through its event loop, so that runs,
// a while at most, until the clock shows the time wanted.
void ExpectClockAtOffset(TForm1& Form, int OffsetMinutes, const char* When)
{
    QTest::qWaitFor([&] {
        TScheduler::OfApplication()->Tick();
        return Form.Label1->Caption() == TimeAtOffset(OffsetMinutes);
    }, 5000);
    for (int Try = 0; Try < 2; ++Try) {
        const std::string Before = TimeAtOffset(OffsetMinutes);
        TScheduler::OfApplication()->Tick();
        if (Before == TimeAtOffset(OffsetMinutes)) {
            EXPECT_EQ(Form.Label1->Caption(), Before) << When;
            return;
        }
    }
    ADD_FAILURE() << "the clock turned twice";
}

struct TZoneCase {
    const char* Name;
    const char* UsersZone; // TZ, or none
    int Before, After;     // the clock's offset from UTC in minutes, before and after the system's zone changes
};
void PrintTo(const TZoneCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ClockZone : public testing::TestWithParam<TZoneCase> {};

// Both zones keep no summer time, so their offsets hold all year: Kolkata +5:30, Tokyo +9:00.
TEST_P(ClockZone, FollowsTheSystemsZoneUnlessTheUserSetOne)
{
    const TZoneCase& Case = GetParam();
    SystemZone Zone;
    if (const std::optional<std::string> Why = Zone.Isolate())
        GTEST_SKIP() << *Why;
    ASSERT_TRUE(Zone.Set("Asia/Kolkata"));
    const char* OldTz = std::getenv("TZ");
    const std::optional<std::string> Kept = OldTz ? std::optional<std::string>(OldTz) : std::nullopt;
    if (Case.UsersZone)
        setenv("TZ", Case.UsersZone, 1);
    else
        unsetenv("TZ");

    TComponent Owner(nullptr);
    auto* Form = new TForm1(&Owner);
    ExpectClockAtOffset(*Form, Case.Before, "before the change");
    ASSERT_TRUE(Zone.Set("Asia/Tokyo"));
    ExpectClockAtOffset(*Form, Case.After, "after the change");

    if (Kept)
        setenv("TZ", Kept->c_str(), 1);
    else
        unsetenv("TZ");
}

INSTANTIATE_TEST_SUITE_P(Clock, ClockZone,
    testing::Values(TZoneCase{"SystemsZone", nullptr, 330, 540}, TZoneCase{"UsersZone", "UTC0", 0, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
