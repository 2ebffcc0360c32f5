// The start-up benchmark's clock: a child process writes the monotonic clock
// at its window's first paint on standard output and ends its event loop.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace kordalt {

inline int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            std::printf("%lld\n", static_cast<long long>(MonotonicNs()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace kordalt
