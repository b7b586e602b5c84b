/*
 * Runs each task on its own thread and keeps the thread until it is joined. Finished threads are
 * collected at the next run() or in join_all().
 */
#include "range_link/background_threads.h"

#include <exception>

#include "core/console.h"

namespace halvik {

// A task should throw only types derived from std::exception; anything else would leave the thread
// and terminate the program.
void BackgroundThreads::run(std::function<void()> task) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    reap_finished();
    workers_.push_back({std::thread([task = std::move(task), done] {
                            try {
                                task();
                            } catch (const std::exception& e) {
                                console::line(e.what());
                            }
                            // Set last, so reap_finished joins only threads that are about to end
                            // and holds the mutex briefly.
                            done->store(true);
                        }),
                        done});
}

void BackgroundThreads::reap_finished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void BackgroundThreads::join_all() {
    std::list<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        // Takes the list out so that the mutex is free during the joins.
        workers.swap(workers_);
    }
    for (auto& worker : workers) {
        worker.thread.join();
    }
}

}  // namespace halvik
