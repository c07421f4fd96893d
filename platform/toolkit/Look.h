#pragma once

// The toolkit's look: Fusion style, and "MS Sans Serif" drawn by an installed sans-serif at the
// pixel size asked for, narrowed to the design font's widths. Colours of a control are its palette, so children inherit them from
// their parent as controls without colours of their own do.

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4 };

// Loads the system's font configuration on a helper thread, so it overlaps the opening of the display
// connection instead of following it; call before the application object is built.
void StartLoadingFonts();
void InstallToolkitLook(); // waits for the fonts started above
QFont ToolkitFont(const QString& Family, int PixelHeight, unsigned Styles = 0);
// Font, narrowed further only as far as Text needs to fit in Width pixels.
QFont NarrowedToFit(const QFont& Font, const QString& Text, int Width);
void SetBackground(QWidget& Control, const QColor& Color);
void SetTextColor(QWidget& Control, const QColor& Color);
