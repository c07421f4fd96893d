/*
 * Converts between file URIs and the bytes of file names. Reading a URI goes by stages, scheme,
 * query and fragment, host, then escapes, and a failure at one of them yields no name; writing
 * escapes byte by byte. Neither direction consults the locale.
 */
#include "FileUri.h"

#include <algorithm>

namespace {

// Schemes and host names are ASCII, compared without case.
char AsciiLower(char Char)
{
    return Char >= 'A' && Char <= 'Z' ? static_cast<char>(Char - 'A' + 'a') : Char;
}

bool SameLetters(std::string_view A, std::string_view B)
{
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) { return AsciiLower(X) == AsciiLower(Y); });
}

int HexDigit(char Digit)
{
    if (Digit >= '0' && Digit <= '9')
        return Digit - '0';
    if (Digit >= 'a' && Digit <= 'f')
        return Digit - 'a' + 10;
    if (Digit >= 'A' && Digit <= 'F')
        return Digit - 'A' + 10;
    return -1;
}

std::optional<std::string> PercentDecoded(std::string_view Text)
{
    std::string Bytes;
    Bytes.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '%') {
            Bytes += Text[I];
            continue;
        }
        // Both digits must lie inside the text: for "%41" at the end, I + 2 is the last index and
        // passes, while "%4" gives -1 and fails the whole text.
        const int High = I + 2 < Text.size() ? HexDigit(Text[I + 1]) : -1;
        const int Low = I + 2 < Text.size() ? HexDigit(Text[I + 2]) : -1;
        if (High < 0 || Low < 0)
            return std::nullopt;
        Bytes += static_cast<char>(High * 16 + Low);
        I += 2;
    }
    return Bytes;
}

// ASCII only, whatever the locale calls a letter.
bool Unreserved(unsigned char Byte)
{
    return (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z') || (Byte >= '0' && Byte <= '9') || Byte == '-' ||
           Byte == '.' || Byte == '_' || Byte == '~';
}

} // namespace

std::optional<std::string> LocalFileFromUri(std::string_view Uri)
{
    constexpr std::string_view Scheme = "file:";
    if (Uri.size() < Scheme.size() || !SameLetters(Uri.substr(0, Scheme.size()), Scheme))
        return std::nullopt;
    std::string_view Rest = Uri.substr(Scheme.size());
    // Cut before decoding, so an escaped "%3F" stays in the name as a question mark.
    Rest = Rest.substr(0, Rest.find_first_of("?#"));
    // "file:///path" and "file://localhost/path" carry an authority; "file:/path" has none.
    if (Rest.starts_with("//")) {
        const size_t PathStart = Rest.find('/', 2);
        const std::string_view Host = Rest.substr(2, PathStart == std::string_view::npos ? Rest.npos : PathStart - 2);
        if (!Host.empty() && !SameLetters(Host, "localhost"))
            return std::nullopt;
        // With a host but no slash after it, Rest becomes empty and fails the absolute-path test
        // below.
        Rest = PathStart == std::string_view::npos ? std::string_view{} : Rest.substr(PathStart);
    }
    std::optional<std::string> Path = PercentDecoded(Rest);
    // The NUL test has to follow decoding, since "%00" becomes one only there.
    if (!Path || !Path->starts_with('/') || Path->find('\0') != std::string::npos)
        return std::nullopt;
    return Path;
}

std::string FileUri(std::string_view FileName)
{
    constexpr char Digits[] = "0123456789ABCDEF";
    std::string Uri = "file://";
    for (const char Char : FileName) {
        // Unsigned, so bytes from 0x80 up give table indexes of 0 to 15: 0xE9 is written as "%E9".
        const auto Byte = static_cast<unsigned char>(Char);
        if (Byte == '/' || Unreserved(Byte)) {
            Uri += Char;
        } else {
            Uri += '%';
            Uri += Digits[Byte >> 4];
            Uri += Digits[Byte & 0xF];
        }
    }
    return Uri;
}
