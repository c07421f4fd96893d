#pragma once

// A paced null output that tells when it is given its first block since the last look: the moment a
// command's sound would start.

#include "AudioOutput.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

class FirstBlockOutput final : public AudioOutput {
public:
    bool Start(long Rate, int Channels, Clock::time_point Deadline) override { return FInner->Start(Rate, Channels, Deadline); }
    bool Write(const unsigned char* Data, size_t Bytes) override
    {
        {
            std::lock_guard Lock(Mutex);
            Given = true;
        }
        Changed.notify_all();
        return FInner->Write(Data, Bytes);
    }
    void Interrupt() override { FInner->Interrupt(); }
    int64_t Delay(Clock::time_point Now) override { return FInner->Delay(Now); }
    bool Hearing() const override { return FInner->Hearing(); }
    bool Drop(Clock::time_point Deadline) override { return FInner->Drop(Deadline); }
    void Close(Clock::time_point Deadline) override { FInner->Close(Deadline); }

    static void Forget()
    {
        std::lock_guard Lock(Mutex);
        Given = false;
    }
    // Ends the benchmark when no block comes within Limit: a figure without its block would lie.
    static void AwaitBlock(std::chrono::seconds Limit)
    {
        std::unique_lock Lock(Mutex);
        if (!Changed.wait_for(Lock, Limit, [] { return Given; })) {
            std::fprintf(stderr, "no block given within %lld s\n", static_cast<long long>(Limit.count()));
            std::exit(1);
        }
    }

private:
    std::unique_ptr<AudioOutput> FInner = MakeNullOutput(true);
    static inline std::mutex Mutex;
    static inline std::condition_variable Changed;
    static inline bool Given = false;
};
