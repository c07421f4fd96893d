/*
 * Runs FromAnsi over byte strings and compares the resulting Unicode text. Input that is valid
 * UTF-8 is read as such and other input as Windows-1252, so the cut lead byte in "Caf\xC3" comes
 * out as U+00C3.
 */
#include "AnsiText.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* Name;
    // Held as std::string so that a zero byte can be part of it: the "nul kept" case passes its
    // length 3, since a plain literal would end at the zero.
    std::string Bytes;
    QString Expected;
};

TEST(AnsiText, ValidUtf8IsUtf8AndAnythingElseWindows1252)
{
    const Case Cases[] = {
        {"ascii", "Rock & Roll", QStringLiteral("Rock & Roll")},
        {"empty", "", QString()},
        {"utf8 umlaut", "Bj\xC3\xB6rk", QString::fromUtf8("Bj\xC3\xB6rk")},
        {"utf8 euro", "\xE2\x82\xAC", QString(QChar(0x20AC))},
        {"latin1 umlaut", "Bj\xF6rk", QString::fromUtf8("Bj\xC3\xB6rk")},
        {"cp1252 euro and quotes", "\x80 \x93x\x94", QString::fromUtf8("\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D")},
        {"cp1252 unassigned byte", "a\x81", QString("a") + QChar(0x81)},
        {"cut utf8 sequence", "Caf\xC3", QString::fromUtf8("Caf\xC3\x83")},
        {"nul kept", std::string("a\0b", 3), QString("a") + QChar(0) + QString("b")},
        {"cp1252 last of the high range", "\x9F\xFF", QString(QChar(0x178)) + QChar(0xFF)},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(FromAnsi(C.Bytes), C.Expected) << C.Name;
}

} // namespace
