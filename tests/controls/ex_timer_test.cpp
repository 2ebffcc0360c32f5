/*
 * Exercises TExTimer under a running Qt event loop. Each test builds a timer, picks where ticks
 * run with SetSyncEvent or SetThreaded, sets an interval and a handler, then waits with QTest so
 * that worker ticks or ticks posted to the user interface thread can arrive. Handlers count ticks
 * and the thread they ran on in atomics, because worker ticks race with the test thread.
 * ReportedExceptions swaps in an application exception handler for one scope. The tests cover
 * stopping, disarming, replacing the handler during a wait, freeing the timer while a tick is
 * pending or running, exception reporting and Synchronize.
 */
#include "controls/ex_timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "controls/classic.h"
#include "support/hang_limit.h"

namespace kordalt {
namespace {

using namespace std::chrono_literals;

// A tick counts as off the user interface thread when the thread running the handler differs from
// the application object's thread. Both counters are atomic because worker ticks write them while
// the test thread reads them.
struct TickCounter {
    std::atomic<int> ticks{0};
    std::atomic<int> offUiThread{0};
    // The handler captures this, so the counter must outlive any timer holding it. Each test
    // declares the counter before its timer, so the timer is destroyed first.
    TExTimer::TimerHandler Handler() {
        return [this](TExTimer&) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offUiThread;
            ++ticks;
        };
    }
};

// Spins the event loop while waiting, so posted ticks are delivered meanwhile. The default limit
// is the shared hang limit, and false means the condition never held in time.
bool WaitFor(const std::function<bool()>& done, int ms = test::kHangLimitMs) {
    return QTest::qWaitFor(done, ms);
}

// Collects what the application's exception handling is given.
struct ReportedExceptions {
    std::atomic<int> count{0};
    ReportedExceptions() {
        // The handler only counts; it ignores the sender and the exception itself.
        SetApplicationExceptionHandler([this](QObject*, std::exception_ptr) { ++count; });
    }
    ~ReportedExceptions() {
        QCoreApplication::processEvents();  // reports the freed timer posted
        // Each test declares this object before its timer, so it is destroyed after the timer. The
        // processEvents above therefore runs once the timer is gone, and the handler is cleared
        // only after it.
        SetApplicationExceptionHandler(nullptr);
    }
};

TEST(ExTimer, TicksOnTheWorkerOrTheUserInterfaceThread) {
    // One pass with ticks on the worker thread (SyncEvent off) and one with ticks delivered on the
    // user interface thread (SyncEvent on).
    for (bool sync : {false, true}) {
        SCOPED_TRACE(sync ? "SyncEvent on" : "SyncEvent off");
        TickCounter counter;
        TExTimer timer;
        timer.SetSyncEvent(sync);
        timer.SetInterval(5);
        timer.SetOnTimer(counter.Handler());
        // Three ticks show the timer repeats rather than firing once. With SyncEvent on they only
        // arrive because qWaitFor keeps the event loop turning.
        ASSERT_TRUE(WaitFor([&] { return counter.ticks >= 3; }));
        // With SyncEvent off at least one tick must run off the user interface thread; with it on,
        // none may.
        EXPECT_EQ(counter.offUiThread > 0, !sync);
        timer.SetEnabled(false);
        // The first wait lets a tick already running or already posted finish before the count is
        // taken. The second wait then only catches ticks that started after disabling.
        QTest::qWait(30);
        const int stopped = counter.ticks;
        QTest::qWait(60);
        EXPECT_EQ(counter.ticks, stopped);
    }
}

TEST(ExTimer, WindowTimerModeTicksOnTheUserInterfaceThread) {
    TickCounter counter;
    TExTimer timer;
    // Window-timer mode: every tick must run on the user interface thread, so offUiThread stays 0.
    timer.SetThreaded(false);
    timer.SetInterval(5);
    timer.SetOnTimer(counter.Handler());
    ASSERT_TRUE(WaitFor([&] { return counter.ticks >= 3; }));
    EXPECT_EQ(counter.offUiThread, 0);
    // Switching back to threaded and turning SyncEvent off must move ticks onto the worker. Two
    // off-thread ticks make the switch visible.
    timer.SetThreaded(true);  // back to the worker
    const int before = counter.ticks;
    timer.SetSyncEvent(false);
    ASSERT_TRUE(WaitFor([&] { return counter.offUiThread >= 2; }));
    EXPECT_GT(counter.ticks, before);
}

TEST(ExTimer, DisarmedTimerNeverTicks) {
    struct Case {
        const char* name;
        unsigned interval;
        bool enabled;
        bool clearHandler;
    } cases[] = {
        {"interval 0", 0, true, false}, {"disabled", 5, false, false}, {"handler cleared", 5, true, true}};
    // Each case leaves exactly one of interval, Enabled or handler unset. That alone must keep the
    // timer silent for 80 ms, sixteen of the 5 ms intervals the other cases use.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TickCounter counter;
        TExTimer timer;
        timer.SetSyncEvent(false);
        timer.SetEnabled(c.enabled);
        timer.SetInterval(c.interval);
        timer.SetOnTimer(counter.Handler());
        // Setting a handler and then clearing it checks that a null handler disarms the timer
        // rather than being called.
        if (c.clearHandler) timer.SetOnTimer(nullptr);
        QTest::qWait(80);
        EXPECT_EQ(counter.ticks, 0);
    }
}

TEST(ExTimer, ReplacingTheHandlerKeepsTheRunningWait) {
    // A long interval keeps the halfway mark well before the first tick, even on a slow machine.
    constexpr qint64 kInterval = 6000;
    TExTimer timer;
    timer.SetSyncEvent(false);
    timer.SetInterval(kInterval);
    std::atomic<int> first{0};
    std::atomic<qint64> secondAt{-1};
    QElapsedTimer clock;
    clock.start();
    timer.SetOnTimer([&](TExTimer&) { ++first; });
    // Half an interval in, the first handler must not have run yet; the assertion below prints the
    // time if it did.
    QTest::qWait(kInterval / 2);
    const qint64 replacedAt = clock.elapsed();
    timer.SetOnTimer([&](TExTimer&) {
        // Only the first call of the new handler is timed, so later ticks cannot overwrite the
        // moment.
        if (secondAt < 0) secondAt = clock.elapsed();
    });
    ASSERT_TRUE(WaitFor([&] { return secondAt >= 0; }));
    ASSERT_EQ(first, 0) << "the wait ended before the handler was replaced, at " << replacedAt << " ms";
    // A restarted wait would tick a whole interval after the replacement; a loaded
    // machine only delays the running one's tick.
    EXPECT_LT(secondAt, replacedAt + kInterval);
}

TEST(ExTimer, TickWaitingForTheUserInterfaceThreadSeesEnabledOff) {
    TickCounter counter;
    TExTimer timer;
    timer.SetInterval(1);
    timer.SetOnTimer(counter.Handler());
    std::this_thread::sleep_for(50ms);  // the worker now waits for this thread
    // The sleep above blocked this thread, so any tick the worker hands over is still undelivered.
    // Disabling now means that tick must see Enabled off when it is delivered, and the count stays
    // 0.
    timer.SetEnabled(false);
    QTest::qWait(50);
    EXPECT_EQ(counter.ticks, 0);
}

TEST(ExTimer, FreeingCancelsATickWaitingForTheUserInterfaceThread) {
    TickCounter counter;
    QElapsedTimer clock;
    {
        TExTimer timer;
        timer.SetInterval(1);
        timer.SetOnTimer(counter.Handler());
        std::this_thread::sleep_for(50ms);
        // The clock starts just before the scope closes, so it times only the destructor.
        clock.start();
    }
    // The destructor runs on the user interface thread while a tick waits for that same thread. It
    // must return well within the hang limit instead of waiting for the tick.
    EXPECT_LT(clock.elapsed(), test::kHangLimitMs);
    QTest::qWait(50);  // a posted tick must not reach the freed timer
    EXPECT_EQ(counter.ticks, 0);
}

TEST(ExTimer, FreeingWhileTickingOnTheWorkerJoinsIt) {
    std::atomic<bool> inTick{false};
    std::atomic<bool> tickDone{false};
    {
        TExTimer timer;
        timer.SetSyncEvent(false);
        timer.SetInterval(1);
        timer.SetOnTimer([&](TExTimer&) {
            inTick = true;
            std::this_thread::sleep_for(40ms);
            tickDone = true;
        });
        // The scope closes only once the handler has started, so the destructor meets a tick in
        // progress.
        ASSERT_TRUE(WaitFor([&] { return inTick.load(); }));
    }
    // tickDone set shows the destructor waited the 40 ms for the running handler to return.
    EXPECT_TRUE(tickDone);
}

TEST(ExTimer, TickExceptionsAreReportedAndTickingGoesOn) {
    for (bool sync : {false, true}) {
        SCOPED_TRACE(sync ? "SyncEvent on" : "SyncEvent off");
        ReportedExceptions reported;
        std::atomic<int> ticks{0};
        TExTimer timer;
        timer.SetSyncEvent(sync);
        timer.SetInterval(5);
        timer.SetOnTimer([&](TExTimer&) {
            ++ticks;
            throw std::runtime_error("tick failed");
        });
        // Both counts reaching three show that a throwing handler does not stop the timer, and
        // that each throw reaches the application handler, in both modes.
        ASSERT_TRUE(WaitFor([&] { return reported.count >= 3 && ticks >= 3; }));
    }
}

TEST(ExTimer, SilentAbortIsNotReported) {
    ReportedExceptions reported;
    std::atomic<int> ticks{0};
    TExTimer timer;
    timer.SetSyncEvent(false);
    timer.SetInterval(5);
    timer.SetOnTimer([&](TExTimer&) {
        ++ticks;
        // EAbort ends the tick like any other throw but must not be passed to the application
        // handler.
        throw EAbort();
    });
    ASSERT_TRUE(WaitFor([&] { return ticks >= 3; }));
    // The extra wait lets a report posted for the last ticks arrive before the count is checked.
    QTest::qWait(20);
    EXPECT_EQ(reported.count, 0);
}

TEST(ExTimer, SynchronizeFromTheWorkerRunsOnTheUserInterfaceThread) {
    TExTimer timer;
    timer.SetSyncEvent(false);
    timer.SetInterval(5);
    std::atomic<int> onUi{0};
    std::atomic<int> calls{0};
    timer.SetOnTimer([&](TExTimer& sender) {
        // Called from a worker tick, Synchronize must run the function on the user interface
        // thread; onUi equal to calls shows every call did.
        sender.Synchronize([&] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++onUi;
            ++calls;
        });
    });
    ASSERT_TRUE(WaitFor([&] { return calls >= 3; }));
    EXPECT_EQ(onUi, calls);
    bool ranHere = false;
    // Called on the user interface thread itself, Synchronize runs the function before it returns
    // and reports true.
    EXPECT_TRUE(timer.Synchronize([&] { ranHere = true; }));
    EXPECT_TRUE(ranHere);
}

}  // namespace
}  // namespace kordalt
