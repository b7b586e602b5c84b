/*
 * Checks the exact replacements made by safe_file_name, then that its result joined to a folder
 * stays directly inside that folder.
 */
#include "core/safe_file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace halvik {
namespace {

// Each of the six characters of ../../ becomes one underscore, while the dots in a..b. stay. Bytes
// that are not valid UTF-8 are replaced one by one, but the valid two-byte U+0085 gives a single
// underscore.
TEST(SafeFileName, replaces_what_could_leave_the_folder_and_keeps_the_rest) {
    const struct {
        std::string text;
        std::string name;
    } cases[] = {
        {"John Shooter_airrifle_17-Dec-2026", "John Shooter_airrifle_17-Dec-2026"},
        {"Jääskeläinen_50m_rifle_1-Mar-2026", "Jääskeläinen_50m_rifle_1-Mar-2026"},  // UTF-8 kept
        {"Łukasz 李 🎯", "Łukasz 李 🎯"},
        {"../../etc/passwd_airrifle", "______etc_passwd_airrifle"},
        {"..", "__"},
        {".", "_"},
        {".hidden", "_hidden"},
        {"a..b.", "a..b."},  // dots inside a name are harmless
        {"C:\\Users\\x", "C__Users_x"},
        {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
        {"line\nbreak\ttab\x7f", "line_break_tab_"},
        {"c1\xc2\x85next", "c1_next"},       // U+0085, a control character in UTF-8
        {"bad\xff\xfe", "bad__"},            // bytes that are no UTF-8
        {"over\xc0\xaflong", "over__long"},  // an overlong "/" stays out
        {"cut\xe2\x82", "cut__"},            // a sequence cut short
        {"", "_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe_file_name(c.text), c.name) << c.text;
    }
}

TEST(SafeFileName, the_name_always_stays_one_entry_of_the_folder) {
    const std::filesystem::path folder = "/reports";
    for (const std::string text : {"../x", "/abs/olute", "..", "a/../../b", "\\..\\..", "x/"}) {
        // Joining an absolute path discards the left side, so a slash kept at the front would lose
        // /reports.
        const std::filesystem::path joined = folder / safe_file_name(text);
        EXPECT_EQ(joined.parent_path(), folder) << text;
        // Normalising resolves dot-dot: /reports/.. has the parent /reports as written, but
        // becomes / here.
        EXPECT_EQ(joined.lexically_normal().parent_path(), folder) << text;
        EXPECT_NE(joined.filename(), "..") << text;
    }
}

}  // namespace
}  // namespace halvik
