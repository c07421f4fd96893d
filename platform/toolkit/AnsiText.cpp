#include "AnsiText.h"

#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five unassigned bytes keep their
// C1 code points, as the system's own conversion does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromCp1252(const std::string& Text)
{
    QString Result(static_cast<qsizetype>(Text.size()), Qt::Uninitialized);
    for (size_t I = 0; I < Text.size(); ++I) {
        const auto Byte = static_cast<unsigned char>(Text[I]);
        const char16_t Unit = Byte >= 0x80 && Byte < 0xA0 ? Cp1252High[Byte - 0x80] : char16_t(Byte);
        Result[static_cast<qsizetype>(I)] = QChar(Unit);
    }
    return Result;
}

} // namespace

QString FromAnsi(const std::string& Text)
{
    QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Decoded = Utf8.decode(QByteArrayView(Text.data(), static_cast<qsizetype>(Text.size())));
    if (!Utf8.hasError())
        return Decoded;
    return FromCp1252(Text);
}
