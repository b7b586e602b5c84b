// The application's tick scheduler: a single-shot timer that a new schedule replaces and a
// cancel drops.

#include "target_link/tick_qt_scheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

namespace halvik {
namespace {

// Runs the event loop for about ms milliseconds.
void run_events(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(TickQtScheduler, runs_once_per_schedule_and_not_after_a_cancel) {
    std::unique_ptr<QCoreApplication> app;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        app = std::make_unique<QCoreApplication>(argc, argv);

    int runs = 0;
    QtTickScheduler scheduler([&] { ++runs; });
    scheduler.schedule_tick(10);
    scheduler.schedule_tick(10);  // replaces the pending run
    EXPECT_TRUE(scheduler.pending());
    run_events(80);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(scheduler.pending());

    scheduler.schedule_tick(10);
    scheduler.cancel_tick();
    run_events(60);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace halvik
