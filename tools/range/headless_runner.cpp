#include "headless_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/console.h"
#include "range_control/command_language.h"

namespace halvik::range {
namespace {

constexpr int kTickMs = 100;
// At the end of the input the engine finishes what it sent, within this bound.
constexpr double kDrainSeconds = 60;

// Lines handed from the reading thread to the event loop's thread.
struct LineQueue {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;
};

class Loop {
  public:
    explicit Loop(RangeEngine& engine) {
        // The tick also wakes the loop, so a line that came in is taken within a tick.
        QObject::connect(&ticker_, &QTimer::timeout, &ticker_, [&engine] { engine.tick(); });
        ticker_.start(kTickMs);
    }
    // Runs the event loop and the engine for this long, or until `done` holds.
    template <class Done>
    void run_for(double seconds, Done done) {
        QElapsedTimer span;
        span.start();
        while (!done() && static_cast<double>(span.elapsed()) < seconds * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }

  private:
    QTimer ticker_;
};

}  // namespace

int run_commands(RangeEngine& engine, std::shared_ptr<std::istream> input) {
    auto queue = std::make_shared<LineQueue>();
    // The reader may sit in a read after quit; it holds only the shared queue and stream.
    std::thread([queue, input] {
        std::string line;
        while (std::getline(*input, line)) {
            std::lock_guard lock(queue->mutex);
            queue->lines.push_back(line);
        }
        std::lock_guard lock(queue->mutex);
        queue->ended = true;
    }).detach();

    Loop loop(engine);
    const auto next_line = [&]() -> std::optional<std::string> {
        std::lock_guard lock(queue->mutex);
        if (queue->lines.empty()) return std::nullopt;
        std::string line = std::move(queue->lines.front());
        queue->lines.pop_front();
        return line;
    };
    const auto ended = [&] {
        std::lock_guard lock(queue->mutex);
        return queue->ended && queue->lines.empty();
    };
    for (;;) {
        std::optional<std::string> line;
        loop.run_for(1e9, [&] {
            line = next_line();
            return line.has_value() || ended();
        });
        if (!line) break;
        const ScriptStep step = run_command_line(engine, *line);
        if (step.kind == ScriptStep::Kind::QUIT) break;
        if (step.kind == ScriptStep::Kind::WAIT) loop.run_for(step.seconds, [] { return false; });
        if (step.kind == ScriptStep::Kind::WAIT_IDLE) {
            loop.run_for(step.seconds, [&] { return engine.idle(); });
            if (!engine.idle()) console::line("wait-idle: commands still waiting");
        }
    }
    loop.run_for(kDrainSeconds, [&] { return engine.idle(); });
    return 0;
}

int run_headless(RangeEngine& engine, std::shared_ptr<std::istream> input) {
    const int code = run_commands(engine, std::move(input));
    console::line("halvik-range ends");
    return code;
}

}  // namespace halvik::range
