/*
 * Drives one reporter through repeated, different and new-session failures while two lambdas
 * collect what reaches the console and the show callback, then holds both lists against one
 * expected sequence.
 */
#include "core/write_failures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console.h"

namespace halvik {
namespace {

TEST(WriteFailures, each_kind_is_told_once_per_session_on_the_console_and_in_the_window) {
    std::vector<std::string> console_lines;
    const auto previous =
        console::set_sink([&](const std::string& l) { console_lines.push_back(l); });
    std::vector<std::string> shown;
    WriteFailures failures;
    failures.set_show([&](const std::string& text) { shown.push_back(text); });

    EXPECT_TRUE(failures.report(WriteKind::journal, "Cannot write the journal: disk full"));
    // The repeat returns false and adds no line, so the four reports leave three entries in each
    // list.
    EXPECT_FALSE(failures.report(WriteKind::journal, "Cannot write the journal: disk full"));
    EXPECT_TRUE(failures.report(WriteKind::match_log, "Cannot write the match log"));
    failures.new_session();
    EXPECT_TRUE(failures.report(WriteKind::journal, "Cannot write the journal: disk full"));
    // The sink refers to the local console_lines, so the previous one must return before that
    // vector dies; a failed EXPECT above does not leave the test early and skip this.
    console::set_sink(previous);

    const std::vector<std::string> expected{"Cannot write the journal: disk full",
                                            "Cannot write the match log",
                                            "Cannot write the journal: disk full"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(console_lines, expected);
}

}  // namespace
}  // namespace halvik
