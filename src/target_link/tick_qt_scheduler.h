#pragma once
// The application's tick scheduler: one single-shot timer on the user-interface thread.

#include <functional>
#include <memory>

#include "target_link/tick_scheduler.h"

class QTimer;

namespace halvik {

class QtTickScheduler : public StationTickScheduler {
  public:
    // run is called on the thread that owns the scheduler, once per scheduled tick.
    explicit QtTickScheduler(std::function<void()> run);
    QtTickScheduler();  // runs nothing until bound
    ~QtTickScheduler() override;
    QtTickScheduler(const QtTickScheduler&) = delete;
    QtTickScheduler& operator=(const QtTickScheduler&) = delete;

    void schedule_tick(int delay_ms) override;
    void cancel_tick() override;
    void bind(std::function<void()> run) override;
    bool pending() const override;

  private:
    std::function<void()> run_;
    std::unique_ptr<QTimer> timer_;
};

}  // namespace halvik
