// An auto-reset signal for a session's player: each message sets it; Wait
// returns once it is set and clears it.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/session/dplay.h"

namespace kordalt::test {

class AutoResetSignal final : public dplay::IDPSignal {
public:
    void Set() override {
        std::lock_guard lock(m_);
        set_ = true;
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return set_; });
        set_ = false;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool set_ = false;
};

}  // namespace kordalt::test
