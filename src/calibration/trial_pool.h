#pragma once
// Worker threads for the calibration fits: the trial values of one sweep are independent, so
// they are evaluated side by side, and everything they leave behind (results, console lines,
// failures) is handed back in trial order, so the fit ends exactly as it would one by one.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halvik {

// The machine's cores (at least 1): the number of threads the fits use unless told otherwise.
unsigned default_fit_threads();

class TrialPool {
  public:
    // threads <= 1: every trial runs on the calling thread, in order.
    explicit TrialPool(unsigned threads);
    ~TrialPool();
    TrialPool(const TrialPool&) = delete;
    TrialPool& operator=(const TrialPool&) = delete;

    // Runs trial(0) .. trial(count - 1), the calling thread taking part. The console lines of
    // each trial are written after all have finished, trial by trial; when trials fail, the lines
    // up to and including the first failing trial are written and its exception is rethrown.
    void run(std::size_t count, const std::function<void(std::size_t)>& trial);

  private:
    void work();
    void take_trials();
    void execute(std::size_t k);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    unsigned generation_ = 0;  // one more for every run, so a worker sees each run once
    unsigned busy_ = 0;        // workers still inside the current run
    bool stopping_ = false;

    const std::function<void(std::size_t)>* trial_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::vector<std::vector<std::string>> lines_;
    std::vector<std::exception_ptr> failures_;
};

}  // namespace halvik
