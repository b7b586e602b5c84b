#pragma once
// The user in the tests: answers every kind of question from a script and records every
// message shown and every question asked, in order. Header-only, so that a measuring program
// can use it without the test libraries.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/prompter.h"

namespace halvik::testing {

// The answers to one kind of question: the queued ones first, in order, then `otherwise` each
// time.
template <class T>
struct Answers {
    std::deque<T> queue;
    T otherwise{};

    void push_back(T answer) { queue.push_back(std::move(answer)); }
    Answers& operator=(std::initializer_list<T> answers) {
        queue.assign(answers);
        return *this;
    }
    T next() {
        if (queue.empty()) return otherwise;
        T answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
};

// One file dialog as the code opened it.
struct FileDialog {
    std::string title;
    std::vector<FileFilter> filters;
    std::string proposed_name;      // saving only
    std::string default_extension;  // saving only
    std::string start_dir;
};

class ScriptedPrompter : public Prompter {
  public:
    ScriptedPrompter() { confirmations.otherwise = true; }

    // info and warning are recorded in `shown` as "title|text". Each question is recorded in
    // `asked`: "title|text", a choice with "|answer" for each answer offered, an open dialog as
    // "title|first pattern", a save dialog as "title|first pattern|proposed name|default
    // extension".
    void info(const std::string& title, const std::string& text) override {
        shown.push_back(title + "|" + text);
    }

    void warning(const std::string& title, const std::string& text) override {
        shown.push_back(title + "|" + text);
    }

    bool ok_cancel(const std::string& title, const std::string& text) override {
        asked.push_back(title + "|" + text);
        return confirmations.next();
    }

    std::optional<int> choose(const std::string& title, const std::string& text,
                              const std::vector<std::string>& options) override {
        std::string question = title + "|" + text;
        for (const auto& option : options) question += "|" + option;
        asked.push_back(question);
        return choices.next();
    }

    std::optional<int> ask_integer(const std::string& title, const std::string& prompt, int initial,
                                   int min, int max) override {
        asked.push_back(title + "|" + prompt);
        last_initial = initial;
        last_range = {min, max};
        return integers.next();
    }

    std::optional<double> ask_real(const std::string& title, const std::string& prompt, double,
                                   double, double) override {
        asked.push_back(title + "|" + prompt);
        return reals.next();
    }

    std::optional<std::string> ask_text(const std::string& title, const std::string& prompt,
                                        const std::string&) override {
        asked.push_back(title + "|" + prompt);
        if (while_asking) while_asking();
        return texts.next();
    }

    std::optional<std::string> open_file(const std::string& title,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& start_dir) override {
        asked.push_back(title + "|" + first_pattern(filters));
        file_dialogs.push_back({title, filters, "", "", start_dir});
        return opened_files.next();
    }

    std::optional<std::string> save_file(const std::string& title,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& proposed_name,
                                         const std::string& default_extension,
                                         const std::string& start_dir) override {
        asked.push_back(title + "|" + first_pattern(filters) + "|" + proposed_name + "|" +
                        default_extension);
        file_dialogs.push_back({title, filters, proposed_name, default_extension, start_dir});
        return saved_files.next();
    }

    Answers<bool> confirmations;  // unscripted: OK
    Answers<std::optional<int>> choices;
    Answers<std::optional<int>> integers;
    Answers<std::optional<double>> reals;
    Answers<std::optional<std::string>> texts;
    Answers<std::optional<std::string>> opened_files;
    Answers<std::optional<std::string>> saved_files;
    // Runs while a text question is open (what happens meanwhile on the screen).
    std::function<void()> while_asking;

    std::vector<std::string> shown;  // info and warning
    std::vector<std::string> asked;  // every question
    std::vector<FileDialog> file_dialogs;
    int last_initial = 0;  // the integer question's
    std::pair<int, int> last_range{0, 0};

  private:
    static std::string first_pattern(const std::vector<FileFilter>& filters) {
        return filters.empty() ? "" : filters[0].pattern;
    }
};

}  // namespace halvik::testing
