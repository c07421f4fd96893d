#pragma once

#include <string>

// The clock's time of day text, built once from a locale's time settings:
// ["AMPM "] h or hh, separator, mm, separator, ss [" AMPM"].
// Settings the locale does not give fall back to ":", "am"/"pm", no leading zero,
// a 12-hour clock and the mark after the time.
class TLongTimeFormat {
public:
    // "" reads the user's LC_TIME from the environment, as setlocale would.
    static TLongTimeFormat FromLocale(const std::string& LocaleName = "");

    // Hour 0..23, Minute and Second 0..59.
    std::string Format(int Hour, int Minute, int Second) const;

private:
    TLongTimeFormat() = default;

    bool FTwelveHour = true;
    bool FMarkInFront = false;
    bool FLeadingZero = false;
    std::string FSeparator = ":";
    std::string FMorning = "am";
    std::string FAfternoon = "pm";
};
