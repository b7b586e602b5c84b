#pragma once
// Every question to the user goes through this interface: Qt dialogs in the app, scripted
// answers in tests.

#include <optional>
#include <string>
#include <vector>

namespace halvik {

// Several filters can be passed to one file dialog, each pairing a readable label with its
// pattern.
struct FileFilter {
    std::string description;  // "Calibration files"
    std::string pattern;      // "*.cal"
};

class Prompter {
  public:
    virtual ~Prompter() = default;
    virtual void info(const std::string& title, const std::string& text) = 0;
    virtual void warning(const std::string& title, const std::string& text) = 0;
    virtual bool ok_cancel(const std::string& title, const std::string& text) = 0;
    // A question with its own answers, one button each; the place of the answer chosen, or
    // nothing when the question was closed without one.
    virtual std::optional<int> choose(const std::string& title, const std::string& text,
                                      const std::vector<std::string>& options) = 0;
    virtual std::optional<int> ask_integer(const std::string& title, const std::string& prompt,
                                           int initial, int min, int max) = 0;
    virtual std::optional<double> ask_real(const std::string& title, const std::string& prompt,
                                           double initial, double min, double max) = 0;
    virtual std::optional<std::string> ask_text(const std::string& title, const std::string& prompt,
                                                const std::string& initial) = 0;
    virtual std::optional<std::string> open_file(const std::string& title,
                                                 const std::vector<FileFilter>& filters,
                                                 const std::string& start_dir) = 0;
    virtual std::optional<std::string> save_file(const std::string& title,
                                                 const std::vector<FileFilter>& filters,
                                                 const std::string& proposed_name,
                                                 const std::string& default_extension,
                                                 const std::string& start_dir) = 0;
};

}  // namespace halvik
