// Writes the program picture as a PNG, the icon that desktops show for the installed program.
#include "ProgramPicture.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ICON.png\n", argv[0]);
        return 2;
    }
    return OrrelinPicture().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
