#include "Look.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <thread>

namespace {

std::jthread FontLoader; // joined at the latest when the program ends

void InstallFontSubstitutes()
{
    static const bool Installed = [] {
        // Liberation Sans first: its metrics are closest to the old bitmap face; DejaVu as the fallback.
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)Installed;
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
    InstallFontSubstitutes();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

QFont ToolkitFont(const QString& Family, int PixelHeight, unsigned Styles)
{
    InstallFontSubstitutes();
    QFont Font(Family);
    Font.setPixelSize(PixelHeight);
    Font.setBold(Styles & fsBold);
    Font.setItalic(Styles & fsItalic);
    Font.setUnderline(Styles & fsUnderline);
    return Font;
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
