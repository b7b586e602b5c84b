/*
 * Answers the questions of code under test at once, without a window or a wait. The overrides
 * never look at their arguments, so nothing a caller offers can slip through as an answer and the
 * calling code takes its cancel path. A test derives from the class and overrides what it needs;
 * the rest stays inert.
 */
#pragma once
// The user who shows nothing and cancels every question, as the base of the tests' prompters:
// each test's prompter overrides only the questions it scripts or records.

#include <optional>
#include <string>
#include <vector>

#include "core/prompter.h"

namespace halvik::testing {

class CancellingPrompter : public Prompter {
  public:
    void info(const std::string&, const std::string&) override {}
    void warning(const std::string&, const std::string&) override {}
    // False stands for cancel here, since a bool has no empty state.
    bool ok_cancel(const std::string&, const std::string&) override { return false; }
    std::optional<int> choose(const std::string&, const std::string&,
                              const std::vector<std::string>&) override {
        return std::nullopt;
    }
    // An empty optional, unlike 0, cannot be mistaken for a number the user entered.
    std::optional<int> ask_integer(const std::string&, const std::string&, int, int, int) override {
        return std::nullopt;
    }
    std::optional<double> ask_real(const std::string&, const std::string&, double, double,
                                   double) override {
        return std::nullopt;
    }
    std::optional<std::string> ask_text(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> open_file(const std::string&, const std::vector<FileFilter>&,
                                         const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> save_file(const std::string&, const std::vector<FileFilter>&,
                                         const std::string&, const std::string&,
                                         const std::string&) override {
        return std::nullopt;
    }
};

}  // namespace halvik::testing
