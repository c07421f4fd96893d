#include "LongTimeFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

struct TClockCase {
    std::string Locale;
    std::string At0005, At0915, At1200, At2115; // 00:05:09, 09:15:00, 12:00:00, 21:15:00
};

void PrintTo(const TClockCase& Case, std::ostream* Out) { *Out << '"' << Case.Locale << '"'; }

class LongTimeFormatLocales : public testing::TestWithParam<TClockCase> {};

TEST_P(LongTimeFormatLocales, FormatsTheTimesOfDay)
{
    const TClockCase& Case = GetParam();
    const TLongTimeFormat Format = TLongTimeFormat::FromLocale(Case.Locale);
    EXPECT_EQ(Format.Format(0, 5, 9), Case.At0005);
    EXPECT_EQ(Format.Format(9, 15, 0), Case.At0915);
    EXPECT_EQ(Format.Format(12, 0, 0), Case.At1200);
    EXPECT_EQ(Format.Format(21, 15, 0), Case.At2115);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LongTimeFormatLocales,
    testing::Values(
        // 24-hour, leading zero, colon
        TClockCase{"C", "00:05:09", "09:15:00", "12:00:00", "21:15:00"},
        TClockCase{"en_GB.UTF-8", "00:05:09", "09:15:00", "12:00:00", "21:15:00"},
        TClockCase{"de_DE.UTF-8", "00:05:09", "09:15:00", "12:00:00", "21:15:00"},
        // 12-hour through %r, mark after, hour padded by %I
        TClockCase{"en_US.UTF-8", "12:05:09 AM", "09:15:00 AM", "12:00:00 PM", "09:15:00 PM"},
        // the locale's own separator
        TClockCase{"fi_FI.UTF-8", "00.05.09", "09.15.00", "12.00.00", "21.15.00"},
        // mark in front; different words after hour and minute give no separator, so ":"
        TClockCase{"zh_HK.UTF-8", "上午 12:05:09", "上午 09:15:00", "下午 12:00:00", "下午 09:15:00"},
        // a locale that cannot be loaded: every fallback
        TClockCase{"xx_NOWHERE.UTF-8", "12:05:09 am", "9:15:00 am", "12:00:00 pm", "9:15:00 pm"}));

// Sets an environment variable for one scope and puts the old value back.
class TScopedEnv {
public:
    TScopedEnv(const char* Name, const char* Value) : FName(Name)
    {
        if (const char* Old = std::getenv(Name))
            FOld = Old;
        setenv(Name, Value, 1);
    }
    ~TScopedEnv()
    {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

TEST(LongTimeFormat, EmptyNameReadsTheUsersTimeLocale)
{
    const TScopedEnv All("LC_ALL", "");
    const TScopedEnv Lang("LANG", "de_DE.UTF-8");
    {
        const TScopedEnv Time("LC_TIME", "en_US.UTF-8");
        EXPECT_EQ(TLongTimeFormat::FromLocale().Format(21, 15, 0), "09:15:00 PM");
    }
    const TScopedEnv Time("LC_TIME", "");
    EXPECT_EQ(TLongTimeFormat::FromLocale().Format(21, 15, 0), "21:15:00");
}

} // namespace
