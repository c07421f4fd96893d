#pragma once

// One kernel timer on the steady clock, for the owner's thread: armed to the nanosecond, it wakes the
// event loop once when it expires. Arming and disarming change a setting of the kernel's and allocate
// nothing, so a timer armed again on every tick costs no more than the tick itself.

#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;

class TSystemTimer : public QObject {
public:
    // Without the kernel's timer, Valid() is false and nothing ever expires.
    TSystemTimer(QObject* Parent, std::function<void()> OnExpiry);
    ~TSystemTimer() override;

    bool Valid() const { return FNotifier != nullptr; }
    // Expires once, In from now (at once if In is not positive); replaces what was armed before.
    void Arm(std::chrono::nanoseconds In);
    void Disarm();

private:
    void Expired();

    std::function<void()> FOnExpiry;
    int FTimer = -1;
    QSocketNotifier* FNotifier = nullptr;
};
