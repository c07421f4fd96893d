// Watches a rectangle of the screen and prints, for every change of its pixels, the wall-clock span in
// which it happened: the end of the last read that saw the old pixels and of the first that saw the new.
//   change_probe X Y WIDTH HEIGHT SECONDS      one line a change: "FROM TO" in seconds since the epoch
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::vector<unsigned long> Read(Display* Screen, int X, int Y, int Width, int Height)
{
    std::vector<unsigned long> Pixels;
    XImage* Image = XGetImage(Screen, DefaultRootWindow(Screen), X, Y, Width, Height, AllPlanes, ZPixmap);
    if (!Image)
        return Pixels;
    for (int Row = 0; Row < Height; ++Row)
        for (int Column = 0; Column < Width; ++Column)
            Pixels.push_back(XGetPixel(Image, Column, Row));
    XDestroyImage(Image);
    return Pixels;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: change_probe X Y WIDTH HEIGHT SECONDS\n");
        return 2;
    }
    const int X = std::atoi(argv[1]), Y = std::atoi(argv[2]), Width = std::atoi(argv[3]), Height = std::atoi(argv[4]);
    Display* Screen = XOpenDisplay(nullptr);
    if (!Screen)
        return 2;
    const double End = WallSeconds() + std::atof(argv[5]);
    std::vector<unsigned long> Last = Read(Screen, X, Y, Width, Height);
    double LastAt = WallSeconds();
    while (LastAt < End) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::vector<unsigned long> Now = Read(Screen, X, Y, Width, Height);
        const double At = WallSeconds();
        if (Now.empty())
            return 1;
        if (Now != Last)
            std::printf("%.6f %.6f\n", LastAt, At);
        Last = std::move(Now);
        LastAt = At;
    }
    XCloseDisplay(Screen);
    return 0;
}
