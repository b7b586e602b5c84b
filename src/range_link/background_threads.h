#pragma once
// Short-lived threads that send one message each (uploads, notes, a ping, a status). The
// owner joins whatever still runs when it goes away, so no thread outlives what it reports to.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace halvik {

class BackgroundThreads {
  public:
    BackgroundThreads() = default;
    ~BackgroundThreads() { join_all(); }
    BackgroundThreads(const BackgroundThreads&) = delete;
    BackgroundThreads& operator=(const BackgroundThreads&) = delete;

    // Starts task on a new thread; an exception it throws goes to the console.
    void run(std::function<void()> task);
    void join_all();

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reap_finished();  // with mutex_ held
    std::mutex mutex_;
    std::list<Worker> workers_;
};

}  // namespace halvik
