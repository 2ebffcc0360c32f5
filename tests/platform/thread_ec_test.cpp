/*
 * Tests for TThreadEC, a restartable thread object: each test drives StartThread, Terminate,
 * WaitFor and the priority and self-freeing settings, then checks what the run saw. Subclasses
 * override Execute to record into atomics that the test thread reads, since the run happens on
 * another thread. Eventually polls such atomics because a started thread may not have run yet, and
 * ThreadPtr disposes of objects through TThreadEC's own Deleter.
 */
#include "platform/thread_ec.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

#include "support/hang_limit.h"

namespace kordalt {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// Polls `done` until it holds or the hang limit passes.
template <class F>
bool Eventually(F done) {
    const auto limit = Clock::now() + test::kHangLimit;
    while (!done() && Clock::now() < limit) std::this_thread::sleep_for(Ms(1));
    // Checks once more after the loop, so a condition that turns true right at the limit still
    // counts.
    return done();
}

template <class T>
using ThreadPtr = std::unique_ptr<T, TThreadEC::Deleter>;

// Records each run, then waits like the base thread until asked to stop.
class CountingThread : public TThreadEC {
public:
    std::atomic<int> runs{0};
    std::atomic<bool> terminatedAtStart{true};
    // Starts outside the nice range of -20 to 19, so a run that never stored its nice value cannot
    // pass by chance.
    std::atomic<int> niceInRun{-100};

protected:
    void Execute() override {
        // Read before the base run waits, so it shows the flag as the run began, not as it ended.
        terminatedAtStart = Terminated();
        niceInRun = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        ++runs;
        TThreadEC::Execute();
    }
};

class ThrowingThread : public TThreadEC {
public:
    std::atomic<int> runs{0};

protected:
    void Execute() override {
        ++runs;
        // The exception leaves Execute; a later test starts the same object again after it.
        throw std::runtime_error("lost");
    }
};

class SelfFreeingThread : public TThreadEC {
public:
    SelfFreeingThread(std::promise<void>* freed, Ms work) : freed_(freed), work_(work) {
        // Set in the constructor, before StartThread, so the run frees the object when it ends.
        FreeOnTerminate = true;
    }

protected:
    // The destructor is protected, so only the thread frees the object; the promise is set only
    // then.
    ~SelfFreeingThread() override { freed_->set_value(); }
    void Execute() override { std::this_thread::sleep_for(work_); }

private:
    std::promise<void>* freed_;
    Ms work_;
};

TEST(ThreadEC, WaitForWithoutThreadReturnsAtOnce) {
    ThreadPtr<CountingThread> t(new CountingThread);
    const auto start = Clock::now();
    EXPECT_TRUE(t->WaitFor(test::kHangLimitMs));
    EXPECT_LT(Clock::now() - start, Ms(5000)) << "it waited out its time-out";
    // A time-out of -1 also returns true at once when no thread was ever started.
    EXPECT_TRUE(t->WaitFor(-1));
    EXPECT_FALSE(t->Running());
    EXPECT_EQ(t->ThreadId(), 0);
    EXPECT_EQ(t->Priority(), 0);
}

TEST(ThreadEC, StartWhileRunningDoesNothingAndWaitTimesOut) {
    ThreadPtr<CountingThread> t(new CountingThread);
    t->StartThread();
    ASSERT_TRUE(t->Running());
    const pid_t id = t->ThreadId();
    EXPECT_NE(id, 0);
    t->StartThread();
    EXPECT_EQ(t->ThreadId(), id);

    const auto start = Clock::now();
    // The base run does not end until Terminate, so a 50 ms wait must fail and take at least 50
    // ms.
    EXPECT_FALSE(t->WaitFor(50));
    EXPECT_GE(Clock::now() - start, Ms(50));
    // A loaded machine may not have entered the run yet.
    EXPECT_TRUE(Eventually([&] { return t->runs >= 1; }));

    t->Terminate();
    EXPECT_TRUE(t->WaitFor(test::kHangLimitMs));
    EXPECT_FALSE(t->Running());
    EXPECT_EQ(t->ThreadId(), 0);
    EXPECT_EQ(t->runs, 1);
}

TEST(ThreadEC, RestartsWithTerminatedCleared) {
    ThreadPtr<CountingThread> t(new CountingThread);
    for (int run = 1; run <= 3; ++run) {
        t->StartThread();
        ASSERT_TRUE(Eventually([&] { return t->runs == run; })) << run;
        t->Terminate();
        ASSERT_TRUE(t->WaitFor(test::kHangLimitMs)) << run;
        EXPECT_FALSE(t->terminatedAtStart) << run;
        EXPECT_FALSE(t->Terminated()) << "cleared when the run ends";
    }
}

TEST(ThreadEC, RunsAtTheIdlePriorityUnlessTold) {
    const int ownNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    const struct {
        uint8_t index;
        int nice;
    } cases[] = {{0, 19}, {3, ownNice}};
    for (const auto& c : cases) {
        ThreadPtr<CountingThread> t(new CountingThread);
        t->SetPriority(c.index);
        t->StartThread();
        t->Terminate();
        ASSERT_TRUE(t->WaitFor(test::kHangLimitMs));
        EXPECT_EQ(t->niceInRun, c.nice) << int{c.index};
    }
}

// The base run looks at its stop flag once a second; the bound only catches a hang.
TEST(ThreadEC, DestroyStopsTheBaseThread) {
    auto* t = new TThreadEC;
    t->StartThread();
    // Lets the run begin before Destroy, so Destroy must stop a live thread.
    std::this_thread::sleep_for(Ms(20));
    const auto start = Clock::now();
    t->Destroy();
    EXPECT_LT(Clock::now() - start, test::kHangLimit);
}

TEST(ThreadEC, ExceptionFromExecuteIsDroppedAndTheObjectRestarts) {
    ThreadPtr<ThrowingThread> t(new ThrowingThread);
    t->StartThread();
    ASSERT_TRUE(t->WaitFor(test::kHangLimitMs));
    t->StartThread();
    ASSERT_TRUE(t->WaitFor(test::kHangLimitMs));
    EXPECT_EQ(t->runs, 2);
    EXPECT_FALSE(t->Running());
}

TEST(ThreadEC, FreeOnTerminateFreesTheObject) {
    std::promise<void> freed;
    auto done = freed.get_future();
    (new SelfFreeingThread(&freed, Ms(20)))->StartThread();
    EXPECT_EQ(done.wait_for(test::kHangLimit), std::future_status::ready);
}

// A run that ends at once must not free the object while StartThread still uses it
// (the sanitizer reports the use after free).
TEST(ThreadEC, SelfFreeingThreadThatEndsAtOnce) {
    // Two hundred runs with no work make the end of the run likely to overlap the end of
    // StartThread.
    for (int i = 0; i < 200; ++i) {
        std::promise<void> freed;
        auto done = freed.get_future();
        (new SelfFreeingThread(&freed, Ms(0)))->StartThread();
        ASSERT_EQ(done.wait_for(test::kHangLimit), std::future_status::ready) << i;
    }
}

}  // namespace
}  // namespace kordalt
