/*
 * Checks how station settings travel between memory and settings_v46.txt, a text file with one
 * value per line in which the line's position decides its field. A typical test puts chosen text
 * on disk, constructs Settings_data, and compares the fields, the console output and the file
 * afterwards. The constructor reads the file and may also write it, so the text must be in place
 * before construction, and a snapshot of an unchanged file is taken after it. A further object
 * built on the same folder plays the part of a restart. The last tests cover the lamp brightness
 * and the separate printer scaling file.
 */
#include "core/settings_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/file_text.h"
#include "support/full_disk.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

using testing::file_text;

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the caller constructs Settings_data. Opening truncates, which lets the table tests reuse one
// path. Binary mode keeps line ends and a missing final newline exactly as given.
void write_all(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> lines_of(const std::string& content) {
    std::vector<std::string> lines;
    std::stringstream in(content);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A complete file that differs from the defaults in every stored field.
const std::string kCustomFile =
    "True\nFalse\nTrue\nAnna\nClub\n/tmp/backup.txt\nW\n200\n10.0.0.5\nTrue\n3\n5\nTrue\n"
    "87.5\n99\nTrue\nTrue\nTrue\nTrue";

// GoogleTest builds a new fixture object for each test, so no settings file carries over from one
// test to another. Within a test the folder stays, which is what lets a second Settings_data see
// what the first one saved.
class SettingsFile : public ::testing::Test {
  protected:
    testing::TempDataDir dir;
    std::filesystem::path file() const { return dir.data_dir() / "settings_v46.txt"; }
};

// Construction alone must create the file; the test never calls save_settings. The text has 19
// values and no newline after the last, and the untouched scale is written as "100", not "100.0".
TEST_F(SettingsFile, missing_file_is_written_at_once_with_the_defaults) {
    testing::ConsoleCapture console;
    Settings_data settings(dir.data_dir());

    EXPECT_TRUE(console.contains("Settings file did not exist, saving new"));
    EXPECT_EQ(file_text(file()),
              "False\nTrue\nFalse\nJohn Shooter\nShooting club\n./halvik_backup.txt\nM\n120\n"
              "192.168.1.100\nFalse\n1\n2\nFalse\n100\n155\nFalse\nFalse\nFalse\nFalse");
}

TEST_F(SettingsFile, complete_file_is_read_and_written_back_byte_exactly) {
    write_all(file(), kCustomFile);
    testing::ConsoleCapture console;
    Settings_data settings(dir.data_dir());

    EXPECT_FALSE(console.contains("saving new"));
    EXPECT_TRUE(settings.airpistol_decimals);
    EXPECT_FALSE(settings.airrifle_decimals);
    EXPECT_TRUE(settings.voice);
    EXPECT_EQ(settings.shooter_name, "Anna");
    EXPECT_EQ(settings.club_name, "Club");
    EXPECT_EQ(settings.backupfile, "/tmp/backup.txt");
    EXPECT_EQ(settings.series, "W");
    EXPECT_EQ(settings.brightness, 200);
    EXPECT_EQ(settings.master_ip_address, "10.0.0.5");
    EXPECT_TRUE(settings.allow_ip);
    EXPECT_EQ(settings.lane, 3);
    EXPECT_EQ(settings.band_move_airpistol, 5);
    EXPECT_TRUE(settings.factory_mode);
    EXPECT_DOUBLE_EQ(settings.scale, 87.5);
    EXPECT_EQ(settings.sensitivity, 99);
    EXPECT_TRUE(settings.timer);
    EXPECT_TRUE(settings.use_same_treshold);
    EXPECT_TRUE(settings.accept_only_master_address);
    EXPECT_TRUE(settings.precise_location);

    // With the file gone, the comparison below can pass only if save_settings writes the whole
    // text again from the fields in memory.
    std::filesystem::remove(file());
    settings.save_settings();
    EXPECT_EQ(file_text(file()), kCustomFile);
}

TEST_F(SettingsFile, a_file_of_seventeen_lines_is_complete_and_gains_the_new_line_on_save) {
    // Written before precise location existed: nothing is repaired, the new field is off.
    const std::string older = kCustomFile.substr(0, kCustomFile.rfind('\n'));
    write_all(file(), older);
    testing::ConsoleCapture console;
    Settings_data settings(dir.data_dir());
    EXPECT_FALSE(console.contains("saving new"));
    EXPECT_EQ(file_text(file()), older);
    EXPECT_TRUE(settings.use_same_treshold);
    EXPECT_FALSE(settings.precise_location);
    settings.save_settings();
    EXPECT_EQ(file_text(file()), older + "\nFalse");
}

TEST_F(SettingsFile, scale_read_back_is_written_as_a_decimal_number) {
    Settings_data first(dir.data_dir());  // writes "100"
    Settings_data second(dir.data_dir());
    second.save_settings();
    // The default scale is first written as "100"; once it has been read back as a number, the
    // next save gives it a decimal part. A comparison of file text therefore has to take account
    // of whether the scale was ever read.
    EXPECT_EQ(lines_of(file_text(file())).at(13), "100.0");

    struct Case {
        double scale;
        const char* text;
    };
    // The expected texts are the shortest ones that read back to the same double: 100.0 / 3 needs
    // 17 digits, 0.1 needs one. Whole numbers keep a ".0", and very large or small values switch
    // to an exponent of at least two digits.
    for (const Case& c :
         {Case{87.5, "87.5"}, Case{100.0 / 3, "33.333333333333336"}, Case{0.1, "0.1"},
          Case{1e16, "1e+16"}, Case{2.5e-5, "2.5e-05"}, Case{-12.0, "-12.0"}}) {
        second.scale = c.scale;
        second.save_settings();
        EXPECT_EQ(lines_of(file_text(file())).at(13), c.text) << c.scale;
        // A distance outside the accepted range is not taken back (see the range test).
        const double read_back = in_range(kScaleRange, c.scale) ? c.scale : 100.0;
        // This construction may itself reset the line, as for 1e16, which is above 1000 and reads
        // back as 100. The next case is not affected, because it saves again from `second`, whose
        // fields stay in memory.
        EXPECT_DOUBLE_EQ(Settings_data(dir.data_dir()).scale, read_back) << c.text;
    }
}

// Separates damage that causes a rewrite from odd but acceptable text. Too few lines or a number
// that does not parse rewrites the file; blanks, a carriage return or a lower-case "true" do not.
// A bad number resets its own field only: "3.5" in the lane line gives lane 1, while the
// brightness of 200 before it is kept.
TEST_F(SettingsFile, damaged_files_keep_what_was_read_and_are_rewritten) {
    struct Case {
        const char* name;
        std::string content;
        bool rewritten;
        const char* shooter;
        int brightness;
        int lane;
        bool allow_ip;
        bool airpistol_decimals;
    };
    const std::vector<Case> cases = {
        // Seven lines: the brightness line is missing, everything from it keeps its default.
        {"seven lines", "True\nFalse\nTrue\nAnna\nClub\nb.txt\nW", true, "Anna", 120, 1, false,
         true},
        // Letters in the brightness line reset it alone; lines 9-17 are read.
        {"letters in line 8",
         "True\nFalse\nTrue\nAnna\nClub\nb.txt\nW\nbright\n10.0.0.5\nTrue\n3\n5\nTrue\n87.5\n99\n"
         "True\nTrue",
         true, "Anna", 120, 3, true, true},
        {"fraction in an integer line",
         "True\nFalse\nTrue\nAnna\nClub\nb.txt\nW\n200\n10.0.0.5\nTrue\n3.5\n5\nTrue\n87.5\n99\n"
         "True\nTrue",
         true, "Anna", 200, 1, true, true},
        {"lower-case true is false",
         "true\nFalse\nTrue\nAnna\nClub\nb.txt\nW\n200\n10.0.0.5\nTrue\n3\n5\nTrue\n87.5\n99\n"
         "True\nTrue",
         false, "Anna", 200, 3, true, false},
        {"blanks around values",
         " True \nFalse\nTrue\n  Anna\t\nClub\nb.txt\nW\n 200 \n10.0.0.5\nTrue\n3\r\n5\nTrue\n"
         "87.5\n99\nTrue\nTrue",
         false, "Anna", 200, 3, true, true},
        {"empty file", "", true, "", 120, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_all(file(), c.content);
        testing::ConsoleCapture console;
        Settings_data settings(dir.data_dir());
        // The "did not exist" message is also printed when an existing file is repaired, so it
        // serves here as the sign of a rewrite.
        EXPECT_EQ(console.contains("Settings file did not exist, saving new"), c.rewritten);
        EXPECT_EQ(settings.shooter_name, c.shooter);
        EXPECT_EQ(settings.brightness, c.brightness);
        EXPECT_EQ(settings.lane, c.lane);
        EXPECT_EQ(settings.allow_ip, c.allow_ip);
        EXPECT_EQ(settings.airpistol_decimals, c.airpistol_decimals);
        const auto written = lines_of(file_text(file()));
        if (c.rewritten) {
            // ASSERT rather than EXPECT, because the indexing below would run past the end of a
            // shorter vector. The empty file must also come back with 19 lines, although its
            // shooter name stays empty instead of taking the default name.
            ASSERT_EQ(written.size(), 19u);
            EXPECT_EQ(written[7], std::to_string(c.brightness));
            EXPECT_EQ(written[3], c.shooter);
        }
    }
}

// Lines were appended over time (18: master address only, 19: precise location); a file from
// before either reads with them off, is not rewritten, and gains them when saved.
TEST_F(SettingsFile, a_file_from_before_the_appended_lines_reads_with_them_off) {
    const auto all = lines_of(kCustomFile);
    for (const std::size_t kept : {17u, 18u}) {
        SCOPED_TRACE(kept);
        std::string older;
        for (std::size_t i = 0; i < kept; ++i) older += (i ? "\n" : "") + all[i];
        write_all(file(), older);
        testing::ConsoleCapture console;
        Settings_data settings(dir.data_dir());
        EXPECT_FALSE(console.contains("saving new"));
        EXPECT_EQ(file_text(file()), older);  // not rewritten
        EXPECT_TRUE(settings.use_same_treshold);
        EXPECT_EQ(settings.accept_only_master_address, kept >= 18);
        EXPECT_FALSE(settings.precise_location);

        settings.save_settings();
        EXPECT_EQ(file_text(file()), older + (kept == 17 ? "\nFalse\nFalse" : "\nFalse"));
    }
}

// The range master's "default" and "debug" save the settings, but an address the station learned
// from the network reaches the file only when the user saves.
TEST_F(SettingsFile, remote_saves_keep_the_stored_master_address) {
    write_all(file(), kCustomFile);
    Settings_data settings(dir.data_dir());
    settings.master_ip_address = "10.9.9.9";  // learned from a connection
    settings.restore_default_settings();
    EXPECT_EQ(lines_of(file_text(file())).at(8), "10.0.0.5");
    settings.debug_mode();
    EXPECT_EQ(lines_of(file_text(file())).at(8), "10.0.0.5");
    EXPECT_EQ(settings.master_ip_address, "10.9.9.9");  // still where replies go

    settings.save_settings();
    EXPECT_EQ(lines_of(file_text(file())).at(8), "10.9.9.9");
    settings.master_ip_address = "10.8.8.8";
    settings.debug_mode();
    EXPECT_EQ(lines_of(file_text(file())).at(8), "10.9.9.9");
}

// kCustomFile with line `line` (1-based) replaced.
std::string custom_file_with(std::size_t line, const std::string& text) {
    auto lines = lines_of(kCustomFile);
    lines.at(line - 1) = text;
    std::string content;
    for (std::size_t i = 0; i < lines.size(); ++i) content += (i ? "\n" : "") + lines[i];
    return content;
}

// A number that parses but lies outside its range gets a warning of its own, quoting the text as
// it stood in the file: "1e300" is not reformatted. Values just past a limit, such as 256 for
// brightness or 10 for the band move, fix where the limits lie.
TEST_F(SettingsFile, a_value_outside_its_range_takes_its_default_and_is_named) {
    const struct {
        std::size_t line;
        const char* text;
        const char* warning;
    } cases[] = {
        {14, "0", "Settings: scale 0 is outside 1 to 1000, reset to 100"},
        {14, "1e300", "Settings: scale 1e300 is outside 1 to 1000, reset to 100"},
        {14, "-100", "Settings: scale -100 is outside 1 to 1000, reset to 100"},
        {8, "256", "Settings: brightness 256 is outside 0 to 255, reset to 120"},
        {8, "-1", "Settings: brightness -1 is outside 0 to 255, reset to 120"},
        {11, "0", "Settings: lane 0 is outside 1 to 999, reset to 1"},
        {12, "10", "Settings: band_move_airpistol 10 is outside 0 to 9, reset to 2"},
        {15, "300", "Settings: sensitivity 300 is outside 0 to 255, reset to 155"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        write_all(file(), custom_file_with(c.line, c.text));
        testing::ConsoleCapture console;
        const Settings_data settings(dir.data_dir());
        EXPECT_EQ(settings.read_warnings, std::vector<std::string>{c.warning});
        EXPECT_TRUE(console.contains(c.warning));
        // The bad line is rewritten with its default; every other line stays as it was.
        auto expected = lines_of(kCustomFile);
        // The repaired line is copied from the file itself, so this comparison proves only that
        // the other 18 lines are unchanged. The value in the repaired line is checked through
        // `reread` below.
        expected[c.line - 1] = lines_of(file_text(file())).at(c.line - 1);
        EXPECT_EQ(lines_of(file_text(file())), expected);
        // A second start on the repaired file must be silent; a warning here would mean that the
        // repair wrote something its own reader rejects.
        const Settings_data reread(dir.data_dir());
        EXPECT_TRUE(reread.read_warnings.empty());
        EXPECT_EQ(reread.brightness, c.line == 8 ? 120 : 200);
        EXPECT_EQ(reread.lane, c.line == 11 ? 1 : 3);
        EXPECT_EQ(reread.band_move_airpistol, c.line == 12 ? 2 : 5);
        EXPECT_DOUBLE_EQ(reread.scale, c.line == 14 ? 100 : 87.5);
        EXPECT_EQ(reread.sensitivity, c.line == 15 ? 155 : 99);
        EXPECT_EQ(reread.shooter_name, "Anna");
        EXPECT_TRUE(reread.use_same_treshold);
    }
    // The limits themselves are accepted.
    write_all(file(), custom_file_with(14, "1000"));
    EXPECT_TRUE(Settings_data(dir.data_dir()).read_warnings.empty());
}

TEST_F(SettingsFile, a_repair_keeps_every_field_that_parsed_and_names_the_reset_ones) {
    const struct {
        std::string content;
        const char* warning;
    } cases[] = {
        {custom_file_with(8, "bright"), "Settings file damaged, reset to defaults: brightness"},
        {custom_file_with(14, "nan"), "Settings file damaged, reset to defaults: scale"},
        {custom_file_with(11, "3.5"), "Settings file damaged, reset to defaults: lane"},
        {"True\nFalse\nTrue\nAnna\nClub\nb.txt\nW\n200\n10.0.0.5\nTrue\n3",
         "Settings file damaged, reset to defaults: band_move_airpistol, factory_mode, scale, "
         "sensitivity, timer, use_same_treshold, accept_only_master_address, "
         "precise_location"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        write_all(file(), c.content);
        testing::ConsoleCapture console;
        const Settings_data settings(dir.data_dir());
        EXPECT_EQ(settings.read_warnings, std::vector<std::string>{c.warning});
        EXPECT_TRUE(console.contains("Settings file did not exist, saving new"));
        EXPECT_EQ(settings.shooter_name, "Anna");
        EXPECT_EQ(settings.master_ip_address, "10.0.0.5");
        EXPECT_TRUE(settings.allow_ip);
        EXPECT_EQ(lines_of(file_text(file())).size(), 19u);
    }
    // Two bad number lines: both named, the lines between them kept.
    auto lines = lines_of(custom_file_with(8, "x"));
    lines[14] = "?";
    std::string content;
    for (std::size_t i = 0; i < lines.size(); ++i) content += (i ? "\n" : "") + lines[i];
    write_all(file(), content);
    const Settings_data both(dir.data_dir());
    EXPECT_EQ(both.read_warnings,
              std::vector<std::string>{
                  "Settings file damaged, reset to defaults: brightness, sensitivity"});
    EXPECT_EQ(both.lane, 3);
    EXPECT_DOUBLE_EQ(both.scale, 87.5);
    EXPECT_EQ(both.sensitivity, 155);
}

// The station must start on a full disk: the repaired values are used, the failure is kept for
// the window to tell, and neither a half-written file nor a temporary is left.
TEST_F(SettingsFile, a_full_disk_does_not_stop_the_repair_of_a_missing_or_damaged_file) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
        int brightness;
    };
    const Case cases[] = {
        {"missing", std::nullopt, 120},
        {"letters in line 8", "True\nFalse\nTrue\nAnna\nClub\nb.txt\nW\nbright\n10.0.0.5", 120},
        {"seven lines", "True\nFalse\nTrue\nAnna\nClub\nb.txt\nW", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own disk in a folder named after the case, so one case's filled disk
        // cannot affect the next.
        testing::FullDisk disk(dir.root() / c.name);
        // Where the disk cannot be mounted, the skip leaves the whole test, not just this case,
        // and reports the reason.
        if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
        const auto settings_file = disk.folder() / "settings_v46.txt";
        // The damaged file must be written before fill, while there is still room for it. The
        // missing case writes nothing.
        if (c.content) write_all(settings_file, *c.content);
        disk.fill();

        // The optional lets the object be built inside ASSERT_NO_THROW and still be used after it;
        // a plain variable declared in the macro would end with the macro's block.
        std::optional<Settings_data> settings;
        ASSERT_NO_THROW(settings.emplace(disk.folder()));
        EXPECT_EQ(settings->brightness, c.brightness);
        EXPECT_NE(settings->repair_save_failure(), "");
        // The damaged text must still be there byte for byte, so a failed repair may not truncate
        // the file first. For the missing case the expected text is empty.
        EXPECT_EQ(file_text(settings_file), c.content.value_or(""));
        EXPECT_FALSE(std::filesystem::exists(disk.folder() / "settings_v46.txt.tmp"));
    }
}

TEST_F(SettingsFile, non_ascii_shooter_name_survives_a_save_and_a_restart) {
    // UTF-8 bytes spelled as escapes, so the test does not depend on how the source is encoded.
    // The sequences are two, three and four bytes long.
    const std::string name = "J\xC3\xB6rg \xC3\x85kesson \xE2\x80\x94 \xF0\x9F\x8E\xAF";
    {
        Settings_data settings(dir.data_dir());
        settings.shooter_name = name;
        settings.save_settings();
    }
    EXPECT_EQ(Settings_data(dir.data_dir()).shooter_name, name);
    EXPECT_EQ(lines_of(file_text(file())).at(3), name);
}

TEST_F(SettingsFile, save_leaves_no_temporary_file_behind) {
    Settings_data settings(dir.data_dir());
    settings.save_settings();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.data_dir())) {
        names.push_back(entry.path().filename().string());
    }
    // Comparing the whole folder listing catches a leftover under whatever name, and also shows
    // that saving creates no other file.
    EXPECT_EQ(names, std::vector<std::string>{"settings_v46.txt"});
}

TEST_F(SettingsFile, restore_defaults_resets_shooter_fields_only_and_saves) {
    write_all(file(), kCustomFile);
    Settings_data settings(dir.data_dir());
    // These three fields are set to the opposite of what the reset must leave, so a field it
    // forgets fails below. kCustomFile does the same for the stored ones.
    settings.ilmaluodikko_decimals = true;
    settings.smallbore_rifle_decimals = false;
    settings.debug = true;

    settings.restore_default_settings();

    EXPECT_FALSE(settings.airpistol_decimals);
    EXPECT_TRUE(settings.airrifle_decimals);
    EXPECT_FALSE(settings.ilmaluodikko_decimals);
    EXPECT_TRUE(settings.smallbore_rifle_decimals);
    EXPECT_FALSE(settings.debug);
    EXPECT_EQ(settings.shooter_name, "John Shooter");
    EXPECT_EQ(settings.club_name, "Shooting club");
    EXPECT_EQ(settings.series, "M");
    // The kept values differ from their defaults (brightness 120, lane 1, allow_ip off), so a
    // reset that went too far would show here.
    EXPECT_EQ(settings.brightness, 200);
    EXPECT_EQ(settings.lane, 3);
    EXPECT_TRUE(settings.allow_ip);

    // Nothing above called save_settings, so finding the default name on disk proves that the
    // reset saved by itself.
    Settings_data reread(dir.data_dir());
    EXPECT_EQ(reread.shooter_name, "John Shooter");
    EXPECT_EQ(reread.brightness, 200);
    EXPECT_EQ(reread.lane, 3);
}

TEST_F(SettingsFile, debug_mode_saves_but_does_not_outlive_a_restart) {
    Settings_data settings(dir.data_dir());
    // The changed name is a marker: it reaches the disk only through the save inside debug_mode,
    // which separates "debug is not stored" from "nothing was saved".
    settings.shooter_name = "Anna";
    settings.debug_mode();
    EXPECT_TRUE(settings.debug);

    Settings_data restarted(dir.data_dir());
    EXPECT_FALSE(restarted.debug);
    EXPECT_EQ(restarted.shooter_name, "Anna");  // the save did happen
}

// Stands in for the lamp and keeps each value in order, so the test can check both the latest
// value and the number of sends.
struct RecordingLight : LightSender {
    std::vector<int> sent;
    void send_light(int brightness) override { sent.push_back(brightness); }
};

TEST_F(SettingsFile, set_light_rounds_halves_to_even_and_sends_without_saving) {
    Settings_data settings(dir.data_dir());
    // Taken after construction, because the constructor has just written the missing file; a
    // snapshot from before it would be empty.
    const std::string before = file_text(file());
    RecordingLight light;
    struct Case {
        double percent;
        int brightness;
    };
    // The percentage is taken of 255. 50 gives 127.5 and becomes 128, 10 gives 25.5 and becomes
    // 26, while 30 gives 76.5 and becomes 76 and 70 gives 178.5 and becomes 178. Rounding halves
    // upwards would give 77 and 179, so the last two cases tell the rules apart.
    for (const Case& c :
         {Case{50, 128}, Case{10, 26}, Case{0, 0}, Case{100, 255}, Case{30, 76}, Case{70, 178}}) {
        settings.set_light(c.percent, &light);
        EXPECT_EQ(settings.brightness, c.brightness) << c.percent;
        EXPECT_EQ(light.sent.back(), c.brightness) << c.percent;
    }
    EXPECT_EQ(light.sent.size(), 6u);
    EXPECT_EQ(file_text(file()), before);
}

// The two factors are taken together or not at all: with "0.98" followed by "abc", or by nothing,
// X also stays at 1.0. Such a file gives the same console message as no file.
TEST_F(SettingsFile, printer_calibration_is_read_or_left_at_one) {
    struct Case {
        const char* content;  // nullptr: no file
        double x;
        double y;
        const char* console;
    };
    for (const Case& c : {Case{nullptr, 1.0, 1.0, "No stored printer calibration"},
                          Case{"0.98\n1.02", 0.98, 1.02, "Printer scaling X:0.980000  Y:1.020000"},
                          Case{"0.98\nabc", 1.0, 1.0, "No stored printer calibration"},
                          Case{"0.98", 1.0, 1.0, "No stored printer calibration"}}) {
        SCOPED_TRACE(c.content ? c.content : "(none)");
        // Removes the previous case's file, so that a case with null content really runs without
        // one; on the first pass there is nothing to remove, which is not an error.
        std::filesystem::remove(dir.data_dir() / "printer_cal.txt");
        if (c.content) write_all(dir.data_dir() / "printer_cal.txt", c.content);
        testing::ConsoleCapture console;
        Settings_data settings(dir.data_dir());
        EXPECT_DOUBLE_EQ(settings.printer_X, c.x);
        EXPECT_DOUBLE_EQ(settings.printer_Y, c.y);
        EXPECT_TRUE(console.contains(c.console));
    }
}

}  // namespace
}  // namespace halvik
