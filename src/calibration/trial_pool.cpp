/*
 * Spreads numbered trials over waiting worker threads and the caller, then replays their output in
 * index order. A run publishes its trial, count and generation under the mutex and wakes the
 * workers; all threads then draw indexes from one atomic counter. Runs share this state, so one
 * must return before the next begins.
 */
#include "calibration/trial_pool.h"

#include "core/console.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace halvik {

unsigned default_fit_threads() {
#if defined(__linux__)
    // The cores this process may run on, which is fewer than the machine's when it is pinned.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    // hardware_concurrency may return 0 when the number is unknown.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

TrialPool::TrialPool(unsigned threads) {
    // Counting from 1 leaves a place for the caller: 4 threads means 3 workers, and 0 or 1 means
    // none.
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

TrialPool::~TrialPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    started_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void TrialPool::run(std::size_t count, const std::function<void(std::size_t)>& trial) {
    if (workers_.empty()) {
        for (std::size_t k = 0; k < count; ++k) trial(k);
        return;
    }
    // Each trial has its own slot, sized before the workers wake, so results are stored without a
    // lock.
    lines_.assign(count, {});
    failures_.assign(count, nullptr);
    {
        std::lock_guard lock(mutex_);
        trial_ = &trial;
        count_ = count;
        next_ = 0;
        busy_ = static_cast<unsigned>(workers_.size());
        ++generation_;
    }
    started_.notify_all();
    take_trials();
    {
        std::unique_lock lock(mutex_);
        // Even with all indexes taken, a late worker may still be about to read the shared state,
        // so each must check out before the next run replaces it.
        finished_.wait(lock, [this] { return busy_ == 0; });
        trial_ = nullptr;
    }
    for (std::size_t k = 0; k < count; ++k) {
        for (const auto& text : lines_[k]) console::line(text);
        if (failures_[k]) std::rethrow_exception(failures_[k]);
    }
}

void TrialPool::work() {
    unsigned seen = 0;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            // Comparing generations also catches a run announced before this worker began to wait.
            started_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        take_trials();
        {
            std::lock_guard lock(mutex_);
            if (--busy_ == 0) finished_.notify_one();
        }
    }
}

void TrialPool::take_trials() {
    // Each thread stops at its first index past the end, so the counter finishes above the count.
    for (std::size_t k = next_++; k < count_; k = next_++) execute(k);
}

void TrialPool::execute(std::size_t k) {
    console::ThreadLines capture;
    try {
        (*trial_)(k);
    } catch (...) {
        // An exception leaving a worker thread would end the program, so it is stored for the
        // caller.
        failures_[k] = std::current_exception();
    }
    lines_[k] = capture.take();
}

}  // namespace halvik
