#include "Look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <thread>

namespace {

const QString DesignFamily = QStringLiteral("MS Sans Serif");
// Liberation Sans runs about 7 % wider than the design's face; at 93 % its widths are the design's
// ("Comment" 44 px, "Artist" 23 px at 11 px) and an en_US clock fits its panel.
constexpr int DesignStretch = 93;
constexpr int NarrowestStretch = 50;

std::jthread FontLoader; // joined at the latest when the program ends

// The installed face that draws the design's: Liberation Sans first, its metrics being closest to the
// old bitmap face, DejaVu as the fallback. Named directly, it spares the font matcher a full sort of
// the installed fonts for a family that is not there, for each style; with neither, the matcher
// finds the nearest.
const QString& DesignFace()
{
    static const QString Face = [] {
        for (const QString& Candidate : {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")})
            if (QFontDatabase::hasFamily(Candidate))
                return Candidate;
        return DesignFamily;
    }();
    return Face;
}

} // namespace

// The configuration is the larger part of the first text drawn, and fontconfig may load it from any
// thread; Qt's font database finds it ready.
void StartLoadingFonts()
{
    if (!FontLoader.joinable())
        FontLoader = std::jthread([] { FcInit(); });
}

void InstallToolkitLook()
{
    if (FontLoader.joinable())
        FontLoader.join();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

QFont ToolkitFont(const QString& Family, int PixelHeight, unsigned Styles)
{
    QFont Font(Family == DesignFamily ? DesignFace() : Family);
    Font.setPixelSize(PixelHeight);
    Font.setBold(Styles & fsBold);
    Font.setItalic(Styles & fsItalic);
    Font.setUnderline(Styles & fsUnderline);
    if (Family == DesignFamily)
        Font.setStretch(DesignStretch);
    // The face is loaded here, once for each size and style (Qt keeps it), before the first control
    // that draws in it.
    QFontMetrics(Font).height();
    return Font;
}

QFont NarrowedToFit(const QFont& Font, const QString& Text, int Width)
{
    QFont Narrowed = Font;
    for (int Stretch = Font.stretch() > 0 ? Font.stretch() : 100; Stretch >= NarrowestStretch; --Stretch) {
        Narrowed.setStretch(Stretch);
        if (QFontMetrics(Narrowed).horizontalAdvance(Text) <= Width)
            break;
    }
    return Narrowed;
}

void SetBackground(QWidget& Control, const QColor& Color)
{
    QPalette Palette = Control.palette();
    Palette.setColor(QPalette::Window, Color);
    Control.setPalette(Palette);
}

void SetTextColor(QWidget& Control, const QColor& Color)
{
    QPalette Palette = Control.palette();
    Palette.setColor(QPalette::WindowText, Color);
    Control.setPalette(Palette);
}
