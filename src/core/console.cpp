/*
 * Sends finished lines to one of three places: the current thread's capture list, the installed
 * sink or standard output. Formatting goes through the same path, so captures see it too.
 */
#include "core/console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace halvik::console {
namespace {
std::mutex sink_mutex;
thread_local std::vector<std::string>* thread_lines = nullptr;
Sink& current_sink() {
    static Sink sink;
    return sink;
}
}  // namespace

void line(const std::string& text) {
    if (thread_lines) {
        thread_lines->push_back(text);
        return;
    }
    // The lock is held during the sink call, so a sink must not write a line or replace the sink
    // itself.
    std::lock_guard lock(sink_mutex);
    if (current_sink()) {
        current_sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up an argument list, so a copy is spent on it and the original is left for
    // the real formatting.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 0) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    line(std::string(buffer.data(), static_cast<size_t>(size > 0 ? size : 0)));
}

Sink set_sink(Sink sink) {
    std::lock_guard lock(sink_mutex);
    Sink previous = std::move(current_sink());
    current_sink() = std::move(sink);
    return previous;
}

// Remembering the outer capture lets captures nest, provided they end in reverse order on the same
// thread.
ThreadLines::ThreadLines() : previous_(thread_lines) {
    thread_lines = &lines_;
}

ThreadLines::~ThreadLines() {
    thread_lines = previous_;
}

std::vector<std::string> ThreadLines::take() {
    return std::exchange(lines_, {});
}

}  // namespace halvik::console
