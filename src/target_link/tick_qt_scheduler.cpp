/*
 * Wraps one single-shot QTimer whose time-out calls the bound function. Each run must be scheduled
 * anew, and an unbound scheduler lets the time-out pass.
 */
#include "target_link/tick_qt_scheduler.h"

#include <QTimer>
#include <utility>

namespace halvik {

QtTickScheduler::QtTickScheduler(std::function<void()> run)
    : run_(std::move(run)), timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    // Capturing this is sound because the timer is owned here and ends with the scheduler.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        if (run_) run_();
    });
}

QtTickScheduler::QtTickScheduler() : QtTickScheduler(std::function<void()>{}) {}

QtTickScheduler::~QtTickScheduler() = default;

// Starting an active timer restarts it, so at most one run is pending.
void QtTickScheduler::schedule_tick(int delay_ms) {
    timer_->start(delay_ms);
}

void QtTickScheduler::cancel_tick() {
    timer_->stop();
}

void QtTickScheduler::bind(std::function<void()> run) {
    run_ = std::move(run);
}

// Already false while the run itself executes.
bool QtTickScheduler::pending() const {
    return timer_->isActive();
}

}  // namespace halvik
