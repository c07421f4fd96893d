#include "LongTimeFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// One piece of a strftime pattern: literal text, or a conversion such as %H with its optional flag.
struct TPiece {
    char Conversion = 0; // 0 for literal text
    char Flag = 0;       // '-', '_', '0', or 0
    std::string Text;    // the literal text
};

using TPattern = std::vector<TPiece>;

void AddLiteral(TPattern& Pattern, const std::string& Text)
{
    if (Pattern.empty() || Pattern.back().Conversion != 0)
        Pattern.push_back(TPiece{});
    Pattern.back().Text += Text;
}

// Splits a pattern into pieces; %r, %T and %R stand for whole time patterns and are opened up,
// since the glibc locales mostly name their time format that way.
void Parse(const std::string& Text, const std::string& TwelveHourPattern, TPattern& Pattern, int Depth = 0)
{
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '%' || I + 1 == Text.size()) {
            AddLiteral(Pattern, std::string(1, Text[I]));
            continue;
        }
        char Flag = 0;
        ++I;
        if (Text[I] == '-' || Text[I] == '_' || Text[I] == '0' || Text[I] == '^' || Text[I] == '#')
            Flag = Text[I++];
        if (I < Text.size() && (Text[I] == 'E' || Text[I] == 'O')) // alternative eras and digits
            ++I;
        if (I == Text.size())
            break;
        const char Conversion = Text[I];
        if (Conversion == '%')
            AddLiteral(Pattern, "%");
        else if (Conversion == 'n')
            AddLiteral(Pattern, "\n");
        else if (Conversion == 't')
            AddLiteral(Pattern, "\t");
        else if (Depth < 2 && Conversion == 'r')
            Parse(TwelveHourPattern.empty() ? "%I:%M:%S %p" : TwelveHourPattern, TwelveHourPattern, Pattern,
                  Depth + 1);
        else if (Conversion == 'T')
            Parse("%H:%M:%S", TwelveHourPattern, Pattern, Depth + 1);
        else if (Conversion == 'R')
            Parse("%H:%M", TwelveHourPattern, Pattern, Depth + 1);
        else
            Pattern.push_back(TPiece{Conversion, Flag, {}});
    }
}

std::optional<std::size_t> Find(const TPattern& Pattern, const std::string& Conversions, std::size_t From = 0)
{
    for (std::size_t I = From; I < Pattern.size(); ++I)
        if (Pattern[I].Conversion != 0 && Conversions.find(Pattern[I].Conversion) != std::string::npos)
            return I;
    return std::nullopt;
}

// The literal text strictly between two pieces, or nothing when another conversion stands there.
std::optional<std::string> TextBetween(const TPattern& Pattern, std::size_t First, std::size_t Last)
{
    std::string Text;
    for (std::size_t I = First + 1; I < Last; ++I) {
        if (Pattern[I].Conversion != 0)
            return std::nullopt;
        Text += Pattern[I].Text;
    }
    return Text;
}

std::string Lower(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : char(C); });
    return Text;
}

// 0..99: three for every second the clock shows, where snprintf costs some ten times as much.
std::string TwoDigits(int Value)
{
    return {char('0' + Value / 10), char('0' + Value % 10)};
}

class TLocaleTime {
public:
    explicit TLocaleTime(const std::string& Name) : FLocale(newlocale(LC_TIME_MASK, Name.c_str(), locale_t(0))) {}
    ~TLocaleTime()
    {
        if (FLocale)
            freelocale(FLocale);
    }
    TLocaleTime(const TLocaleTime&) = delete;
    TLocaleTime& operator=(const TLocaleTime&) = delete;

    bool Loaded() const { return FLocale != locale_t(0); }
    std::string Item(nl_item Item) const { return nl_langinfo_l(Item, FLocale); }

private:
    locale_t FLocale;
};

} // namespace

TLongTimeFormat TLongTimeFormat::FromLocale(const std::string& LocaleName)
{
    TLongTimeFormat Result;
    const TLocaleTime Locale(LocaleName);
    if (!Locale.Loaded())
        return Result;

    const std::string TwelveHourText = Locale.Item(T_FMT_AMPM);
    TPattern Time, TwelveHour;
    Parse(Locale.Item(T_FMT), TwelveHourText, Time);
    Parse(TwelveHourText, TwelveHourText, TwelveHour);

    const auto Hour = Find(Time, "HIkl");
    if (Hour) {
        const TPiece& Piece = Time[*Hour];
        const bool PaddedByDefault = Piece.Conversion == 'H' || Piece.Conversion == 'I';
        Result.FTwelveHour = Piece.Conversion == 'I' || Piece.Conversion == 'l';
        Result.FLeadingZero = PaddedByDefault ? Piece.Flag != '-' && Piece.Flag != '_' : Piece.Flag == '0';

        const auto Minute = Find(Time, "M", *Hour);
        const auto Second = Minute ? Find(Time, "S", *Minute) : std::nullopt;
        if (Second) {
            const auto First = TextBetween(Time, *Hour, *Minute);
            const auto Next = TextBetween(Time, *Minute, *Second);
            // One separator serves both places; a locale with different words after hour and
            // minute has none to give.
            if (First && First == Next)
                Result.FSeparator = *First;
        }
    }

    // The mark's place comes from the time format itself, else from the locale's 12-hour format.
    bool LowerCaseMark = false;
    for (const TPattern* Pattern : {&Time, &TwelveHour}) {
        const auto MarkAt = Find(*Pattern, "pP");
        const auto HourAt = Find(*Pattern, "HIkl");
        if (MarkAt && HourAt) {
            Result.FMarkInFront = *MarkAt < *HourAt;
            LowerCaseMark = (*Pattern)[*MarkAt].Conversion == 'P';
            break;
        }
    }

    const std::string Morning = Locale.Item(AM_STR), Afternoon = Locale.Item(PM_STR);
    if (!Morning.empty() && !Afternoon.empty()) {
        Result.FMorning = LowerCaseMark ? Lower(Morning) : Morning;
        Result.FAfternoon = LowerCaseMark ? Lower(Afternoon) : Afternoon;
    }
    return Result;
}

std::string TLongTimeFormat::Format(int Hour, int Minute, int Second) const
{
    int ShownHour = Hour;
    if (FTwelveHour) {
        ShownHour = Hour % 12;
        if (ShownHour == 0)
            ShownHour = 12;
    }
    std::string Text = FLeadingZero ? TwoDigits(ShownHour) : std::to_string(ShownHour);
    Text += FSeparator + TwoDigits(Minute) + FSeparator + TwoDigits(Second);
    if (!FTwelveHour)
        return Text;
    const std::string& Mark = Hour < 12 ? FMorning : FAfternoon;
    return FMarkInFront ? Mark + " " + Text : Text + " " + Mark;
}
