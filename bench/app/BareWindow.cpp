// The baseline: a bare Qt window of the main window's size, place and colour, and nothing else.
// With --tick MS it also runs an empty timer of that period, to show what the wake-ups of a tick at
// that pace cost on this machine; with --clock a label shows the time, set by a timer every second, to
// show what the least clock costs; with --label a label shows a word from the start, to show what a
// window's first text costs (the fonts, the shaping, the glyphs) on this machine.
#include <QApplication>
#include <QLabel>
#include <QTime>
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
    Tick.setTimerType(Qt::PreciseTimer);
    if (argc > 2 && std::strcmp(argv[1], "--tick") == 0)
        Tick.start(std::atoi(argv[2]));
    if (argc > 1 && std::strcmp(argv[1], "--clock") == 0) {
        auto* Clock = new QLabel(&Window); // only here: text would load the fonts in the other baselines
        Clock->setGeometry(12, 116, 69, 17);
        QObject::connect(&Tick, &QTimer::timeout, [Clock] { Clock->setText(QTime::currentTime().toString()); });
        Tick.start(1000);
    }
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        (new QLabel(QStringLiteral("Orrelin"), &Window))->setGeometry(144, 115, 136, 16);
    Window.show();
    return Application.exec();
}
