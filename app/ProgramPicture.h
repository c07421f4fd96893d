#pragma once

#include <QImage>

// The program's picture: a record with a note, 32 x 32 pixels in the standard 16 colours
// (an 8-bit indexed image whose colour table holds those 16). Shown in the About window and
// used as both windows' icon.
QImage OrrelinPicture();
