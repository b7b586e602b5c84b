#include <gtest/gtest.h>

#include <cmath>

#include "session/speech.h"

namespace halvik {
namespace {

TEST(ShotClock, axes_and_diagonals_fall_in_their_hours) {
    struct Case {
        double x, y;
        int hour;
    };
    for (const Case& c :
         {Case{10, 0, 3}, Case{0, 10, 12}, Case{-10, 0, 9}, Case{0, -10, 6}, Case{7, 7, 1},
          Case{-7, 7, 11}, Case{-7, -7, 7}, Case{7, -7, 5},
          // 30 degrees lies exactly in the middle of the 2 o'clock sector
          Case{10, 5.77, 2}, Case{-10, -5.77, 8}, Case{10, -0.1, 3}, Case{5.77, -10, 5},
          Case{-5.77, 10, 11}, Case{-1, 10, 12}, Case{1, -10, 6}, Case{10, -5.77, 4},
          Case{-10, 5.77, 10}, Case{0, 0, 12}}) {
        EXPECT_EQ(shot_clock(c.x, c.y), c.hour) << c.x << ", " << c.y;
    }
}

TEST(ShotClock, sector_edges_use_the_180_over_3_14_factor) {
    // A true angle of 14.995 degrees scales to 15.003 and is already 2 o'clock; 14.99 scales to
    // 14.998 and stays at 3.
    const double degree = 3.14159265358979 / 180.0;
    EXPECT_EQ(shot_clock(1.0, std::tan(14.995 * degree)), 2);
    EXPECT_EQ(shot_clock(1.0, std::tan(14.99 * degree)), 3);
}

TEST(ScoreSpeechText, joins_score_hour_and_words_without_blanks) {
    EXPECT_EQ(score_speech_text("10", 3), "10at3oclock");
    EXPECT_EQ(score_speech_text("10.4", 12), "10.4at12oclock");
    EXPECT_EQ(score_speech_text("0.0", 6), "0.0at6oclock");
}

}  // namespace
}  // namespace halvik
