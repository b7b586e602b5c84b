#pragma once
// Test doubles for the range link: a user-interface queue drained by the test thread, a
// recording light, a session snapshot and a console that captures lines from any thread. The
// range master is support/test_range_master.h.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/console.h"
#include "core/settings_data.h"
#include "core/shot_snapshot.h"
#include "range_link/ui_poster.h"
#include "support/eventually.h"
#include "support/test_range_master.h"

namespace halvik::testing {

class QueuePoster : public UiThreadPoster {
  public:
    void post(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Runs what was posted, on the calling thread; returns how many tasks ran.
    int drain() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& t : tasks) t();
        return static_cast<int>(tasks.size());
    }
    std::size_t pending() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

struct RecordingLight : LightSender {
    std::vector<int> sent;
    std::vector<std::thread::id> threads;
    void send_light(int brightness) override {
        sent.push_back(brightness);
        threads.push_back(std::this_thread::get_id());
    }
};

struct FixedShots : ShotSnapshotSource {
    ShotSnapshot shots;
    ShotSnapshot shot_snapshot() const override { return shots; }
};

// Captures console lines written from any thread; reading takes the same lock as writing.
class ThreadSafeConsole {
  public:
    ThreadSafeConsole() {
        previous_ = console::set_sink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~ThreadSafeConsole() { console::set_sink(std::move(previous_)); }
    ThreadSafeConsole(const ThreadSafeConsole&) = delete;
    ThreadSafeConsole& operator=(const ThreadSafeConsole&) = delete;
    bool contains(const std::string& text) { return count(text) > 0; }
    // How many lines hold text.
    int count(const std::string& text) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& line : lines_) {
            if (line.find(text) != std::string::npos) ++n;
        }
        return n;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    console::Sink previous_;
};

}  // namespace halvik::testing
