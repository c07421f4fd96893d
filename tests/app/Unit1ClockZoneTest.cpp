// The clock follows a change of the system's time zone (travel, the desktop's settings) while the program
// runs, and keeps a zone the user set in TZ. The system's zone is changed in a mount namespace of the
// test's own, where zone files cover /etc/localtime in turn; the machine's file stays as it is.
#include "Unit1.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace {

constexpr const char* SystemZoneFile = "/etc/localtime";

// The system's zone as this thread sees it. Each cover is a zone file mounted over the system's file.
class SystemZone {
public:
    // Why this thread cannot have mounts of its own, or nothing.
    static std::optional<std::string> Isolate()
    {
        if (unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of its own: ") + std::strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts not private: ") + std::strerror(errno);
        return std::nullopt;
    }

    ~SystemZone()
    {
        while (FCovers-- > 0)
            umount(SystemZoneFile);
        tzset();
    }

    bool Cover(const std::string& Zone)
    {
        const std::string File = "/usr/share/zoneinfo/" + Zone;
        if (mount(File.c_str(), SystemZoneFile, nullptr, MS_BIND, nullptr) != 0)
            return false;
        ++FCovers;
        return true;
    }

private:
    int FCovers = 0;
};

// The time of day at a fixed offset from UTC, as the clock formats it.
std::string TimeAtOffset(int OffsetMinutes)
{
    const std::time_t Shifted = std::time(nullptr) + OffsetMinutes * 60;
    std::tm Utc{};
    gmtime_r(&Shifted, &Utc);
    return TLongTimeFormat::FromLocale().Format(Utc.tm_hour, Utc.tm_min, Utc.tm_sec);
}

// A second may turn between reading the time here and in the handler, so the check allows one retry.
void ExpectClockAtOffset(TForm1& Form, int OffsetMinutes, const char* When)
{
    for (int Try = 0; Try < 2; ++Try) {
        const std::string Before = TimeAtOffset(OffsetMinutes);
        Form.Timer2Timer(Form.Timer2);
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
    if (const std::optional<std::string> Why = SystemZone::Isolate())
        GTEST_SKIP() << *Why;
    SystemZone Zone;
    ASSERT_TRUE(Zone.Cover("Asia/Kolkata")) << std::strerror(errno);
    const char* OldTz = std::getenv("TZ");
    const std::optional<std::string> Kept = OldTz ? std::optional<std::string>(OldTz) : std::nullopt;
    if (Case.UsersZone)
        setenv("TZ", Case.UsersZone, 1);
    else
        unsetenv("TZ");

    TComponent Owner(nullptr);
    auto* Form = new TForm1(&Owner);
    ExpectClockAtOffset(*Form, Case.Before, "before the change");
    ASSERT_TRUE(Zone.Cover("Asia/Tokyo")) << std::strerror(errno);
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
