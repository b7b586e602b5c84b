// The application's tick scheduler: a single-shot timer that a new schedule replaces and a
// cancel drops.

#include "target_link/tick_qt_scheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <memory>

#include "support/eventually.h"

namespace halvik {
namespace {

// Runs the event loop until a precise timer started now and due after ms has fired, so every
// timer due before it has had its turn.
bool run_events_past(int ms) {
    bool passed = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, [&] { passed = true; });
    return testing::eventually([&] { return passed; }, std::chrono::seconds(2),
                               testing::run_events);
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
    ASSERT_TRUE(run_events_past(60));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(scheduler.pending());

    scheduler.schedule_tick(10);
    scheduler.cancel_tick();
    ASSERT_TRUE(run_events_past(60));
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace halvik
