// A bare event-stream server on cpp-httplib for the load script: every client of /stream gets
// one event per tick carrying the time it was sent. The library gives each open connection a
// thread of its pool for as long as it lasts, so the pool is sized by the command line.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

long long now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::mutex mutex;
std::condition_variable changed;
long long last_id = 0;
long long last_time = 0;

}  // namespace

int main(int argc, char** argv) {
    const int port = argc > 1 ? std::atoi(argv[1]) : 18081;
    const int interval_ms = argc > 2 ? std::atoi(argv[2]) : 100;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 0;
    httplib::Server server;
    if (threads > 0) server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-cache");
        res.set_chunked_content_provider(
            "text/event-stream", [seen = 0LL](size_t, httplib::DataSink& sink) mutable {
                std::unique_lock lock(mutex);
                changed.wait_for(lock, std::chrono::seconds(1), [&] { return last_id != seen; });
                if (last_id == seen) return sink.is_writable();
                seen = last_id;
                const std::string event = "id: " + std::to_string(last_id) +
                                          "\ndata: " + std::to_string(last_time) + "\n\n";
                lock.unlock();
                return sink.write(event.data(), event.size());
            });
    });
    std::thread ticker([interval_ms] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
            {
                std::lock_guard lock(mutex);
                ++last_id;
                last_time = now_us();
            }
            changed.notify_all();
        }
    });
    ticker.detach();
    std::printf("ready\n");
    std::fflush(stdout);
    server.listen("127.0.0.1", port);
}
