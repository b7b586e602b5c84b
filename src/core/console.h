#pragma once
// The console diagnostic channel: plain lines on standard output, one helper for all of them.

#include <functional>
#include <string>

namespace halvik::console {

// Writes one line (a line feed is added).
void line(const std::string& text);

// printf-style convenience: console::printf("Data dir: %s", dir.c_str()).
void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink (tests capture lines); an empty function restores standard output.
// Returns the previous sink.
using Sink = std::function<void(const std::string&)>;
Sink set_sink(Sink sink);

}  // namespace halvik::console
