#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "reports/file_opener.h"
#include "support/eventually.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

// A stand-in viewer on the PATH records the arguments it was started with.
TEST(DesktopFileOpener, hands_the_file_name_to_the_viewer_as_one_argument_without_a_shell) {
#if defined(__linux__)
    halvik::testing::TempDataDir dir;
    const auto bin = dir.root() / "bin";
    std::filesystem::create_directories(bin);
    const auto record = dir.root() / "opened.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << record.string()
               << ".part'\nmv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);

    // Spaces and shell characters stay part of the one name.
    const auto report = dir.root() / "John Shooter; $(touch x) `id`.pdf";
    const auto old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.root());  // where a shell would have touched "x"
    DesktopFileOpener().open_file(report);
    std::filesystem::current_path(old_cwd);
    setenv("PATH", saved.c_str(), 1);

    // The viewer is started detached: wait for its record, at most ten seconds.
    EXPECT_TRUE(testing::eventually([&] { return std::filesystem::exists(record); },
                                    std::chrono::seconds(10)));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1|" + report.string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.root() / "x"));
#else
    GTEST_SKIP() << "the viewer is started through xdg-open on Linux only";
#endif
}

}  // namespace
}  // namespace halvik
