// The baseline: a bare Qt window of the main window's size, place and colour, and nothing else.
// With --tick MS it also runs an empty timer of that period, to show what the wake-ups of a tick at
// that pace cost on this machine.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    QWidget Window;
    Window.setWindowTitle("Bare");
    QPalette Palette = Window.palette();
    Palette.setColor(QPalette::Window, QColor(128, 0, 0));
    Window.setPalette(Palette);
    Window.setAutoFillBackground(true);
    Window.setFixedSize(284, 170);
    Window.move(192, 114);
    QTimer Tick;
    if (argc > 2 && std::strcmp(argv[1], "--tick") == 0) {
        Tick.setTimerType(Qt::PreciseTimer);
        Tick.start(std::atoi(argv[2]));
    }
    Window.show();
    return Application.exec();
}
