// The journal against SIGKILL: the shooting path (the virtual target's frames through the
// acceptance pipeline into a journalled session) is killed at random moments, fifty times, and
// started again. After every restart the resumed session holds every shot shown before the kill,
// none twice, in order, with the same scores; at most the one shot that was journalled but not
// yet shown when the kill came is there as well.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "support/built_executable.h"
#include "support/eventually.h"
#include "support/file_text.h"
#include "support/kill_drill.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {
namespace {

std::filesystem::path drill_executable() {
    return built_executable("tests/journal-kill-drill");
}

struct RoundOutput {
    bool ready = false;
    std::vector<std::string> restored;  // "<score> <decimal>" of every resumed counted shot
    std::vector<std::string> shown;     // the same of every shot shown after the start
};

RoundOutput parse(const std::string& text) {
    RoundOutput out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("restored ", 0) == 0) {
            out.restored.push_back(line.substr(9));
        } else if (line == "ready") {
            out.ready = true;
        } else if (line.rfind("shot ", 0) == 0) {
            out.shown.push_back(line.substr(5));
        }
    }
    return out;
}

TEST(JournalKill, fifty_kills_at_random_moments_lose_no_shown_shot_and_repeat_none) {
    ASSERT_TRUE(std::filesystem::exists(drill_executable())) << drill_executable();
    TempDataDir dir;
    std::filesystem::create_directories(dir.data_dir());
    std::mt19937 random(14);
    // Most kills come while shots arrive; some while the drill is still resuming.
    std::uniform_int_distribution<int> after_ready_ms(0, 60);
    std::uniform_int_distribution<int> coin(0, 5);

    std::vector<std::string> expected;  // every shot shown so far, in order
    int kills_while_shooting = 0;
    int extra_allowed = 0;
    constexpr int kRounds = 50;
    // One round more than kills: the last start checks what the fiftieth kill left.
    for (int round = 0; round <= kRounds; ++round) {
        const auto output = dir.root() / ("round" + std::to_string(round) + ".out");
        const pid_t pid = spawn_kill_drill(drill_executable(), dir.data_dir(),
                                           100U + static_cast<unsigned>(round), output);
        ASSERT_GT(pid, 0);
        const bool early = round < kRounds && coin(random) == 0;
        if (early) {
            std::this_thread::sleep_for(std::chrono::milliseconds(after_ready_ms(random)));
        } else {
            // Shooting has begun once a shot is shown after "ready": on a loaded machine the
            // first shot can take longer than the random delay below.
            const bool shooting = eventually(
                [&] {
                    const std::string text = file_text(output);
                    const auto ready = text.find("ready\n");
                    return ready != std::string::npos &&
                           text.find("\nshot ", ready) != std::string::npos;
                },
                std::chrono::seconds(20));
            ASSERT_TRUE(shooting) << "round " << round << " never shot";
            std::this_thread::sleep_for(std::chrono::milliseconds(after_ready_ms(random)));
        }
        ASSERT_TRUE(killed_outright(pid)) << "round " << round << " ended by itself";

        const RoundOutput out = parse(file_text(output));
        if (!out.ready) continue;  // killed while resuming: nothing shown, nothing to check yet
        // Every shot shown before is back, in order, with its scores; beyond them at most the
        // one shot that was in the journal before it was shown.
        ASSERT_GE(out.restored.size(), expected.size()) << "round " << round;
        ASSERT_LE(out.restored.size(), expected.size() + 1) << "round " << round;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(out.restored[i], expected[i]) << "round " << round << ", shot " << i + 1;
        }
        extra_allowed += out.restored.size() > expected.size();
        expected = out.restored;
        expected.insert(expected.end(), out.shown.begin(), out.shown.end());
        kills_while_shooting += !out.shown.empty();
    }
    EXPECT_GE(kills_while_shooting, kRounds / 2);
    EXPECT_GE(expected.size(), static_cast<std::size_t>(kills_while_shooting));
    RecordProperty("shots", static_cast<int>(expected.size()));
    RecordProperty("journalled_not_shown", extra_allowed);
}

}  // namespace
}  // namespace halvik::testing
