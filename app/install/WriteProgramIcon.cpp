// Writes the program picture as the icon theme's files for the installed program:
// DIR/NxN/apps/ID.png for each size, each pixel of the artwork a whole square of pixels (the 16 px
// one takes every other pixel), and DIR/scalable/apps/ID.svg, one square per pixel as well.
#include "ProgramPicture.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int Sizes[] = {16, 32, 64, 128, 256};

bool WritePng(const QImage& Picture, const QString& Dir, const QString& Id, int Size)
{
    const QString Folder = QStringLiteral("%1/%2x%2/apps").arg(Dir).arg(Size);
    return QDir().mkpath(Folder) &&
           Picture.scaled(Size, Size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
               .save(QStringLiteral("%1/%2.png").arg(Folder, Id), "PNG");
}

// One rectangle for each run of equal pixels in a row keeps the file small.
bool WriteSvg(const QImage& Picture, const QString& Dir, const QString& Id)
{
    const QString Folder = Dir + QStringLiteral("/scalable/apps");
    QFile File(QStringLiteral("%1/%2.svg").arg(Folder, Id));
    if (!QDir().mkpath(Folder) || !File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream Out(&File);
    Out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Picture.width() << "\" height=\""
        << Picture.height() << "\" viewBox=\"0 0 " << Picture.width() << ' ' << Picture.height()
        << "\" shape-rendering=\"crispEdges\">\n";
    for (int Y = 0; Y < Picture.height(); ++Y)
        for (int X = 0; X < Picture.width();) {
            const QRgb Colour = Picture.pixel(X, Y);
            int Run = 1;
            while (X + Run < Picture.width() && Picture.pixel(X + Run, Y) == Colour)
                ++Run;
            Out << "<rect x=\"" << X << "\" y=\"" << Y << "\" width=\"" << Run << "\" height=\"1\" fill=\""
                << QColor(Colour).name() << "\"/>\n";
            X += Run;
        }
    Out << "</svg>\n";
    Out.flush();
    return File.error() == QFile::NoError;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR ID\n", argv[0]);
        return 2;
    }
    const QString Dir = QString::fromLocal8Bit(argv[1]), Id = QString::fromLocal8Bit(argv[2]);
    const QImage Picture = OrrelinPicture();
    for (int Size : Sizes)
        if (!WritePng(Picture, Dir, Id, Size))
            return 1;
    return WriteSvg(Picture, Dir, Id) ? 0 : 1;
}
