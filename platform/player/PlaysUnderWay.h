#pragma once

// The plays the device accepted whose notice has not come in yet. The device sends one notice for each
// play it accepted, when that play ends, however it ends; until the last is in, the song moves by itself.

class TPlaysUnderWay {
public:
    void Started() { ++FCount; }
    void Ended() // a notice of a play
    {
        if (FCount > 0)
            --FCount;
    }
    void Gone() { FCount = 0; } // the device closed: no notice of its plays is delivered
    bool Any() const { return FCount > 0; }

private:
    int FCount = 0;
};
