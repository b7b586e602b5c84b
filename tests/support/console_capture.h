/*
 * Swaps its own sink into the console on construction and puts the former one back on destruction,
 * collecting each line in between for the test to search.
 */
#pragma once
// Captures the console diagnostic channel for the life of the object.

#include <algorithm>
#include <string>
#include <vector>

#include "core/console.h"

namespace halvik::testing {

class ConsoleCapture {
  public:
    ConsoleCapture() {
        // The sink holds this object's address, which is why copying is deleted; nested captures
        // must end in reverse order to restore the right sink.
        previous_ = console::set_sink([this](const std::string& l) { lines_.push_back(l); });
    }
    ~ConsoleCapture() { console::set_sink(std::move(previous_)); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& text) const {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // Lines that hold the text.
    int count(const std::string& text) const {
        // A line holding the text twice counts once.
        return static_cast<int>(
            std::count_if(lines_.begin(), lines_.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

  private:
    std::vector<std::string> lines_;
    console::Sink previous_;
};

}  // namespace halvik::testing
