// Starts a program and measures the time until the screen shows a given colour at a given point,
// that is until its window is mapped and painted there. Prints the milliseconds; ends the program.
// The program finds the probe's clock reading at its start (steady clock, nanoseconds) in
// STARTUP_PROBE_START_NS, so a program that times its own steps can place them on the same scale.
//   startup_probe X Y RRGGBB PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

unsigned long PixelAt(Display* Screen, int X, int Y)
{
    XImage* Image = XGetImage(Screen, DefaultRootWindow(Screen), X, Y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long Pixel = Image ? XGetPixel(Image, 0, 0) & 0xFFFFFF : 0;
    if (Image)
        XDestroyImage(Image);
    return Pixel;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: startup_probe X Y RRGGBB PROGRAM [ARGS...]\n");
        return 2;
    }
    const int X = std::atoi(argv[1]), Y = std::atoi(argv[2]);
    const unsigned long Wanted = std::strtoul(argv[3], nullptr, 16);
    Display* Screen = XOpenDisplay(nullptr);
    if (!Screen)
        return 2;
    if (PixelAt(Screen, X, Y) == Wanted) {
        std::fprintf(stderr, "the screen shows the colour already\n");
        return 2;
    }

    const auto Start = std::chrono::steady_clock::now();
    const pid_t Child = fork();
    if (Child == 0) {
        const auto Ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Start.time_since_epoch()).count();
        setenv("STARTUP_PROBE_START_NS", std::to_string(Ns).c_str(), 1);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    const auto Limit = Start + std::chrono::seconds(20);
    bool Seen = false;
    while (!Seen && std::chrono::steady_clock::now() < Limit) {
        Seen = PixelAt(Screen, X, Y) == Wanted;
        if (!Seen)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    kill(Child, SIGTERM);
    waitpid(Child, nullptr, 0);
    XCloseDisplay(Screen);
    if (!Seen) {
        std::fprintf(stderr, "no window within 20 s\n");
        return 1;
    }
    std::printf("%.1f\n", Ms);
    return 0;
}
