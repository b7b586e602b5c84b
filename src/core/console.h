#pragma once
// The console diagnostic channel: plain lines on standard output, one helper for all of them.

#include <functional>
#include <string>
#include <vector>

namespace halvik::console {

// Writes one line (a line feed is added).
void line(const std::string& text);

// printf-style convenience: console::printf("Data dir: %s", dir.c_str()).
void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink (tests capture lines); an empty function restores standard output.
// Returns the previous sink.
using Sink = std::function<void(const std::string&)>;
Sink set_sink(Sink sink);

// While one lives, the lines written on its thread are kept in it instead of going to the sink:
// work spread over helper threads hands its lines back to be written in the serial order.
class ThreadLines {
  public:
    ThreadLines();
    ~ThreadLines();
    ThreadLines(const ThreadLines&) = delete;
    ThreadLines& operator=(const ThreadLines&) = delete;
    std::vector<std::string> take();

  private:
    std::vector<std::string> lines_;
    std::vector<std::string>* previous_;
};

}  // namespace halvik::console
