#include "WindowSight.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace WindowSight {
namespace {

// Looks again once the event that may change a window's sight has been handled in full, when the
// window's state has settled; the events of one change are looked at once.
class Watcher : public QObject {
public:
    Watcher(QGuiApplication& Application, std::function<void()> OnChange)
        : QObject(&Application), FOnChange(std::move(OnChange))
    {
        Application.installEventFilter(this);
        FInSight = Look();
    }

    bool InSight() const { return FInSight; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (!FPending && Watched->isWindowType() && MayChangeSight(Event->type())) {
            FPending = true;
            QMetaObject::invokeMethod(this, &Watcher::Update, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static bool MayChangeSight(QEvent::Type Type)
    {
        return Type == QEvent::Expose || Type == QEvent::Show || Type == QEvent::Hide
            || Type == QEvent::WindowStateChange || Type == QEvent::PlatformSurface;
    }

    static bool Look()
    {
        for (const QWindow* Window : QGuiApplication::topLevelWindows())
            if (Window->isVisible() && Window->isExposed() && !(Window->windowStates() & Qt::WindowMinimized))
                return true;
        return false;
    }

    void Update()
    {
        FPending = false;
        const bool Now = Look();
        if (Now == FInSight)
            return;
        FInSight = Now;
        FOnChange();
    }

    std::function<void()> FOnChange;
    bool FInSight = false;
    bool FPending = false;
};

QPointer<Watcher> Current; // owned by the application
} // namespace

void Watch(std::function<void()> OnChange)
{
    if (Current)
        return;
    if (auto* Application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        Current = new Watcher(*Application, std::move(OnChange));
}

bool AnyInSight()
{
    return Current && Current->InSight();
}

} // namespace WindowSight
