// Test entry for widget tests: one QApplication for the whole program.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/thread_ec.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Idle worker threads (the listing exchanges) would wait for minutes beside
    // a loaded machine's other work: here they run at the normal priority.
    kordalt::TThreadEC::InitialPriority = 3;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
