#pragma once

// Tells when the wall clock is set (the date changed, a time sync stepped it, a resume from sleep),
// through the kernel's cancel-on-set timer, which wakes nobody until the clock steps.

#include <QObject>

#include <functional>

class QSocketNotifier;

class TWallClockSteps : public QObject {
public:
    // Without the kernel's timer nothing is ever told.
    TWallClockSteps(QObject* Parent, std::function<void()> OnStep);
    ~TWallClockSteps() override;

private:
    bool Watch();
    void Stepped();

    std::function<void()> FOnStep;
    int FTimer = -1;
    QSocketNotifier* FNotifier = nullptr;
};
