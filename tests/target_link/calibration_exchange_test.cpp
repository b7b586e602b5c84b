// Reading the firmware version and the calibration, the firmware's rules for the values it
// does not keep, the plausibility check with its fallback, and calibration files.

#include <gtest/gtest.h>

#include <fstream>

#include "link_test_fixture.h"
#include "protocol/calibration_block.h"
#include "support/full_disk.h"
#include "support/scripted_prompter.h"
#include "target_link/calibration_exchange.h"
#include "target_link/calibration_file.h"
#include "target_link/port_discovery.h"

namespace halvik::testing {
namespace {

// Runs the calibration code of the station against a scripted target on a fake serial port, in
// virtual time. A test puts raw values into the target's `stored`, connects, then calls `get_cal`,
// `send_cal` or `load_calibration_from_file`. It checks the outcome on several sides: the
// station's calibration and `calibrated` flag, the uploads the target received, the bytes written
// to the port, and lastcal.cal, the copy that a later implausible read falls back on. The plain
// `TEST` cases cover the margins and the file format without a link.
class CalibrationExchange : public LinkTest {
  protected:
    // A connected target at index 0 with the given firmware.
    std::shared_ptr<FakeSerialPort> connect(ScriptedTarget& target, std::uint16_t version) {
        target.version = version;
        auto port = target_on("/dev/ttyUSB0", target);
        EXPECT_TRUE(try_open_spesific_port(link, "/dev/ttyUSB0"));
        // Set by hand because the rules in `get_cal` go by this number; no test that connects this
        // way has to run the version query first.
        mw.target.fw_version = version;
        return port;
    }
    void write_text(const std::filesystem::path& file, const std::string& text) {
        // Binary mode keeps the line feeds as given. The temporary stream closes at the end of the
        // statement, so the text is in the file before the code under test opens it.
        std::ofstream(file, std::ios::binary) << text;
    }
};

// Stored and expected values go through the same conversion as an upload, so comparisons hold
// after its loss of digits. An error in the conversion itself would not show here; the upload test
// checks literal bytes for that.
RawCalibration raw_of(const CalibrationRecord& cal) {
    return calibration_upload_values(cal);
}

TEST_F(CalibrationExchange, version_sets_timer_rate_and_model_label_by_family) {
    struct Case {
        // No value means the target stays silent, which must end as version 0.
        std::optional<std::uint16_t> reply;
        std::uint16_t version;
        double rate;
        const char* label;  // "" means left as it was
        double rate_before = kDefaultTimerRate;
    };
    // Rate and label have different bounds: 2000 gets the 2 MHz rate but keeps the old label. 1000
    // is tried from both starting rates, because from 16 MHz alone "left as it was" and "set to 16
    // MHz" would look the same.
    const Case cases[] = {
        {1001, 1001, 2e6, "Halvik Vireo"},
        {1999, 1999, 2e6, "Halvik Vireo"},
        {20, 20, 16e6, "Halvik Pica"},
        {3500, 3500, 2e6, "Halvik Skua"},
        {1000, 1000, 16e6, ""},
        {2000, 2000, 2e6, ""},
        {std::nullopt, 0, 16e6, "Halvik Pica"},
        // A slow target replaced by a family-0 one: its captures count at 16 MHz again.
        {20, 20, 16e6, "Halvik Pica", kSlowTimerRate},
        {std::nullopt, 0, 16e6, "Halvik Pica", kSlowTimerRate},
        // Outside every family the rate stays what it was.
        {1000, 1000, 2e6, "", kSlowTimerRate},
        {4000, 4000, 2e6, "", kSlowTimerRate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The rows share one fixture, so the rate and both labels are reset each time; otherwise a
        // row that expects no change would see the previous row's result.
        mw.target.f = c.rate_before;
        mw.target.model_label = "before";
        view.target_label = "before";
        ScriptedTarget target;
        target.version = c.reply;
        // `c` is a reference into the array, so the pointer difference is the row index and each
        // row gets its own device name. With a by-value loop variable the subtraction would be
        // meaningless.
        auto port = target_on("/dev/ttyV" + std::to_string(&c - cases), target);
        mw.target.attach(port);

        get_fw_version(link);

        EXPECT_EQ(mw.target.fw_version, c.version);
        EXPECT_EQ(mw.target.f, c.rate);
        const std::string label = *c.label ? c.label : "before";
        EXPECT_EQ(mw.target.model_label, label);
        EXPECT_EQ(view.target_label, label);
        EXPECT_EQ(view.messages.back(), "FW version " + std::to_string(c.version));
    }
    // Looked at once after the loop, so it proves that some row timed out, not which one.
    EXPECT_TRUE(console.contains("FW timer timeout"));
}

TEST_F(CalibrationExchange, version_reply_among_other_bytes_counts_as_no_reply) {
    ScriptedTarget target;
    target.version.reset();
    auto port = target_on("/dev/ttyUSB0", target);
    mw.target.attach(port);
    // The first two bytes, low byte first, would make 0x03E9 = 1001, a valid version. The third
    // byte makes the length wrong, and the whole reply must then be dropped rather than cut to its
    // first two bytes.
    port->set_responder([](FakeSerialPort& p, const Bytes& b) {
        if (b == Bytes{'g'}) p.feed(Bytes{0xE9, 0x03, 0x00});
    });
    get_fw_version(link);
    EXPECT_EQ(mw.target.fw_version, 0);
}

TEST_F(CalibrationExchange, firmware_rules_for_values_the_target_does_not_keep) {
    CalibrationRecord on_target;
    // Each value differs from the one the rules would put in its place (340 against 344, 0.5
    // against 0, 1.1 and 0.97 against 1.0), so a rule that was not applied shows.
    on_target.v = 340;
    on_target.offset_13 = 0.5;
    on_target.offset_24 = 0.5;
    on_target.vx_13 = 1.1;
    on_target.vx_24 = 0.97;
    struct Case {
        std::uint16_t version;
        double v;
        double offset;
    };
    // Version 1500 keeps its sound speed and offsets; version 5 gets 344 and 0 instead. The vx
    // factors become 1.0 for both.
    for (const Case c : {Case{1500, 340, 0.5}, Case{5, 344, 0}}) {
        SCOPED_TRACE(c.version);
        ScriptedTarget target;
        target.stored = raw_of(on_target);
        connect(target, c.version);

        get_cal(link);

        EXPECT_DOUBLE_EQ(mw.target.calibration().v, c.v);
        EXPECT_NEAR(mw.target.calibration().offset_13, c.offset, 1e-9);
        EXPECT_NEAR(mw.target.calibration().offset_24, c.offset, 1e-9);
        EXPECT_EQ(mw.target.calibration().vx_13, 1.0);
        EXPECT_EQ(mw.target.calibration().vx_24, 1.0);
        EXPECT_EQ(mw.target.calibration().M1x, -100.12);
        ASSERT_EQ(mw.target.cal_data().size(), 1u);
        EXPECT_EQ(mw.target.cal_data()[0], mw.target.calibration());
        EXPECT_TRUE(mw.settings.calibrated);
        EXPECT_TRUE(target.uploads.empty());
        // The saved copy holds the values after the firmware rules, not those the target sent.
        EXPECT_EQ(read_calibration_file(data_file("lastcal.cal")), mw.target.calibration());
        EXPECT_EQ(view.messages.back(), "Calibration data OK");
    }
}

TEST(CalibrationPlausibility, first_implausible_value_by_the_margins) {
    struct Case {
        const char* what;
        void (*change)(CalibrationRecord&);
        const char* expected;
    };
    // Limits belong to each value, not to one common size: 600 passes for M2x while 500 fails for
    // M4x. For cal_temp both ends are allowed, so 75 and 275 pass, 74 and 276 do not.
    const Case cases[] = {
        {"defaults", [](CalibrationRecord&) {}, ""},
        {"M1x -650", [](CalibrationRecord& c) { c.M1x = -650; }, "M1x"},
        {"M1y -620", [](CalibrationRecord& c) { c.M1y = -620; }, "M1y"},
        {"M1y -610", [](CalibrationRecord& c) { c.M1y = -610; }, ""},
        {"M2x 600 is on the edge", [](CalibrationRecord& c) { c.M2x = 600; }, ""},
        {"M3y -386", [](CalibrationRecord& c) { c.M3y = -386; }, "M3y"},
        {"v 845", [](CalibrationRecord& c) { c.v = 845; }, "v"},
        {"offset_24 2000.5", [](CalibrationRecord& c) { c.offset_24 = 2000.5; }, "offset_24"},
        {"cal_temp 74", [](CalibrationRecord& c) { c.cal_temp = 74; }, "cal_temp"},
        {"cal_temp 276", [](CalibrationRecord& c) { c.cal_temp = 276; }, "cal_temp"},
        {"cal_temp 75", [](CalibrationRecord& c) { c.cal_temp = 75; }, ""},
        {"cal_temp 275", [](CalibrationRecord& c) { c.cal_temp = 275; }, ""},
        {"the first in record order wins",
         [](CalibrationRecord& c) {
             // Changed before M4x on purpose: the answer must follow the order of the record, not
             // the order of the changes.
             c.cal_temp = 0;
             c.M4x = 500;
         },
         "M4x"},
    };
    for (const auto& c : cases) {
        CalibrationRecord cal;
        c.change(cal);
        EXPECT_EQ(first_implausible_value(cal), c.expected) << c.what;
    }
}

TEST_F(CalibrationExchange, implausible_calibration_without_last_file_is_replaced_by_defaults) {
    CalibrationRecord broken;
    broken.M1x = -650;
    ScriptedTarget target;
    target.stored = raw_of(broken);
    connect(target, 20);

    get_cal(link);

    // Exactly one upload: the defaults go out, the read-back finds them plausible, and the
    // exchange ends there.
    ASSERT_EQ(target.uploads.size(), 1u);
    EXPECT_EQ(target.uploads[0], raw_of(CalibrationRecord{}));
    EXPECT_EQ(mw.target.calibration(), CalibrationRecord{});
    EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{CalibrationRecord{}});
    // The restored defaults become the saved copy, since the target returned them on the
    // read-back.
    EXPECT_EQ(read_calibration_file(data_file("lastcal.cal")), CalibrationRecord{});
    EXPECT_TRUE(console.contains("Cal data corrupted, loading old data"));
    EXPECT_TRUE(console.contains("restoring default calibration values"));
}

TEST_F(CalibrationExchange, implausible_calibration_is_replaced_by_the_last_good_one) {
    CalibrationRecord last_good;
    // These differ from the defaults, so the upload shows which of the two fallbacks was used.
    last_good.M1x = -101.5;
    last_good.v = 341.25;
    write_calibration_file(data_file("lastcal.cal"), last_good);
    CalibrationRecord broken;
    broken.cal_temp = 300;
    ScriptedTarget target;
    target.stored = raw_of(broken);
    connect(target, 20);

    get_cal(link);

    ASSERT_EQ(target.uploads.size(), 1u);
    EXPECT_EQ(target.uploads[0], raw_of(last_good));
    EXPECT_EQ(mw.target.calibration(), last_good);
}

TEST_F(CalibrationExchange, a_last_calibration_the_upload_cannot_carry_gives_the_defaults) {
    CalibrationRecord unsendable;
    unsendable.cal_temp = -3;  // no unsigned 16-bit value
    write_calibration_file(data_file("lastcal.cal"), unsendable);
    CalibrationRecord broken;
    broken.M4y = 620;
    ScriptedTarget target;
    target.stored = raw_of(broken);
    auto port = connect(target, 20);
    // Drops what opening the port wrote, so that index 0 below is the read command.
    port->clear_writes();

    get_cal(link);

    // "c", the "w" of the failed upload, then the defaults in full and the read-back.
    const auto written = port->written_text();
    // One "c", one "w" from the failed upload, then five writes for the complete one: four letters
    // and the value block. The lone "w" shows that the bad value stops the upload only after its
    // first letter is out.
    ASSERT_GE(written.size(), 7u);
    EXPECT_EQ(written[0], "c");
    EXPECT_EQ(written[1], "w");
    EXPECT_EQ(written[2], "w");
    EXPECT_EQ(written[3] + written[4] + written[5], "cal");
    ASSERT_EQ(target.uploads.size(), 1u);
    EXPECT_EQ(target.uploads[0], raw_of(CalibrationRecord{}));
    EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{CalibrationRecord{}});
    EXPECT_TRUE(console.contains("restoring default calibration values"));
}

TEST_F(CalibrationExchange, a_target_that_does_not_store_gets_last_and_defaults_once_each) {
    CalibrationRecord last_good;
    last_good.M2y = -116;
    write_calibration_file(data_file("lastcal.cal"), last_good);
    CalibrationRecord broken;
    broken.M3x = 650;
    ScriptedTarget target;
    target.stored = raw_of(broken);
    // Every read-back returns the broken values again. Without a bound on the fallbacks, upload
    // and read-back would repeat for ever; here it is last good, then defaults, then stop.
    target.stores_uploads = false;
    connect(target, 20);

    get_cal(link);

    ASSERT_EQ(target.uploads.size(), 2u);
    EXPECT_EQ(target.uploads[0], raw_of(last_good));
    EXPECT_EQ(target.uploads[1], raw_of(CalibrationRecord{}));
    // The station scores with the defaults it sent, and keeps the last good file.
    EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{CalibrationRecord{}});
    EXPECT_EQ(read_calibration_file(data_file("lastcal.cal")), last_good);
    EXPECT_TRUE(console.contains("Target does not keep the calibration it is sent"));
}

TEST_F(CalibrationExchange, linear_family_calibration_is_never_checked) {
    CalibrationRecord odd;
    // Both this and the cal_temp of 20 lie outside the margins, so an empty upload list can only
    // mean that the check was left out.
    odd.M1x = -650;
    odd.cal_temp = 20;
    ScriptedTarget target;
    target.stored = raw_of(odd);
    connect(target, 3200);

    get_cal(link);

    EXPECT_TRUE(target.uploads.empty());
    EXPECT_EQ(mw.target.calibration().M1x, -650);
    EXPECT_TRUE(console.contains("Omitting sanity check, linear cal detected"));
}

// A calibration the target sent is good whether or not its copy can be kept: a full disk is
// told once as what it is, and the station neither calls the read a failure nor reconnects.
TEST_F(CalibrationExchange, a_full_disk_keeps_the_calibration_and_tells_the_failed_save_once) {
    FullDisk disk(dir.data_dir());
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    disk.fill();
    std::vector<std::string> shown;
    mw.write_failures.set_show([&](const std::string& text) { shown.push_back(text); });
    CalibrationRecord on_target;
    on_target.M1x = -101.5;
    ScriptedTarget target;
    target.stored = raw_of(on_target);
    auto port = connect(target, 20);
    // Taken after connecting, so any later increase would be a reconnection caused by the failed
    // save.
    const int opens = link_opens("/dev/ttyUSB0");

    get_cal(link);
    get_cal(link);  // a second read in the same session is not told again

    EXPECT_TRUE(mw.settings.calibrated);
    EXPECT_NEAR(mw.target.calibration().M1x, -101.5, 1e-9);
    ASSERT_EQ(mw.target.cal_data().size(), 1u);
    EXPECT_EQ(view.messages.back(), "Calibration data OK");
    EXPECT_EQ(link_opens("/dev/ttyUSB0"), opens);  // no reconnect
    EXPECT_FALSE(console.contains("Error in fetch calibration"));
    EXPECT_EQ(shown, std::vector<std::string>{"Cannot save the calibration to lastcal.cal"});
    EXPECT_FALSE(std::filesystem::exists(data_file("lastcal.cal")));
    // The temporary copy must not stay behind either.
    EXPECT_FALSE(std::filesystem::exists(data_file("lastcal.cal.new")));
}

TEST_F(CalibrationExchange, calibration_arriving_late_is_waited_for_within_the_bound) {
    ScriptedTarget target;
    target.calibration_delay_s = 7;
    connect(target, 20);
    const double start = clock.now();

    get_cal(link);

    EXPECT_TRUE(mw.settings.calibrated);
    EXPECT_EQ(mw.target.calibration(), CalibrationRecord{});
    EXPECT_DOUBLE_EQ(clock.now() - start, 7.0);  // 2 s, then ten checks 0.5 s apart
}

TEST_F(CalibrationExchange, a_calibration_that_never_comes_is_a_failed_read_after_twelve_seconds) {
    ScriptedTarget target;
    target.answers_calibration = false;
    connect(target, 20);
    // With the retry depth at its limit the failure reaches the caller instead of starting another
    // attempt, and the time measured is that of a single read.
    link.calibration_retry_depth = kCalibrationRetries;  // no retries left: the error shows
    const double start = clock.now();

    EXPECT_THROW(get_cal(link), CalibrationTimeout);

    EXPECT_DOUBLE_EQ(clock.now() - start, 12.0);  // 2 s, then twenty checks 0.5 s apart
    EXPECT_FALSE(mw.settings.calibrated);
    EXPECT_TRUE(mw.target.cal_data().empty());
    EXPECT_TRUE(console.contains("Error in fetch calibration"));
}

TEST_F(CalibrationExchange, upload_sends_wcal_and_the_values_high_byte_first) {
    ScriptedTarget target;
    auto port = connect(target, 20);
    port->clear_writes();
    CalibrationRecord cal = mw.target.calibration();
    // The block carries hundredths without a sign, and further digits are cut, not rounded:
    // 100.129 becomes 10012 = 0x271C, where rounding would give 0x271D.
    cal.M1x = -100.129;
    mw.target.set_calibration(cal);

    send_cal(link);

    const auto& w = port->writes();
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(port->written_text()[0] + port->written_text()[1] + port->written_text()[2] +
                  port->written_text()[3],
              "wcal");
    // Fourteen values of two bytes each.
    ASSERT_EQ(w[4].size(), 28u);
    EXPECT_EQ(w[4][0], 0x27);
    EXPECT_EQ(w[4][1], 0x1C);

    // With no port attached, an upload must throw rather than pass as sent.
    mw.target.clear_ports();
    EXPECT_THROW(send_cal(link), SerialError);
}

TEST(CalibrationFile, written_one_value_per_line_in_exponent_form) {
    const std::string text = format_calibration(CalibrationRecord{});
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "-1.001200000000000045e+02\n");
    // The line feeds on both sides make this match a whole line, not part of a longer number.
    EXPECT_NE(text.find("\n1.750000000000000000e+02\n"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14);

    CalibrationRecord odd;
    odd.M3y = 114.7912345678901;
    odd.offset_13 = -0.001;
    // Compared exactly: the text has enough digits for a double to survive writing and reading
    // unchanged.
    EXPECT_EQ(parse_calibration(format_calibration(odd)), odd);
}

TEST(CalibrationFile, reads_any_fourteen_numbers_and_refuses_everything_else) {
    // Spaces, tabs and line ends all separate values, and the layout is free. The digits inside
    // the comments must not count, or there would be more than fourteen. The ninth number, 343.5,
    // is v and the last, 176, is cal_temp.
    const std::string fourteen =
        "# measured 2026-03-01\n-100.5 -115 100.5 -115   # microphones 1 and 2\n"
        "100.5 115\n-100.5 115 343.5\t1.0 1.0 0 0\n176\n";
    const CalibrationRecord cal = parse_calibration(fourteen);
    EXPECT_EQ(cal.M1x, -100.5);
    EXPECT_EQ(cal.v, 343.5);
    EXPECT_EQ(cal.cal_temp, 176);
    EXPECT_EQ(parse_calibration("+1 2 3 4 5 6 7 8 9 10 11 12 13 +1.5e2").cal_temp, 150);

    // Wrong counts, words, nan, commas and stray signs are all refused. A leading plus is accepted
    // only directly before a number, so "+-14" and a lone "+" fail.
    for (const char* bad :
         {"1 2 3 4 5 6 7 8 9 10 11 12 13", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",
          "1 2 3 4 5 6 7 8 9 10 11 12 13 fourteen", "1 2 3 4 5 6 7 8 9 10 11 12 13 nan",
          "1,2 3 4 5 6 7 8 9 10 11 12 13 14", "1 2 3 4 5 6 7 8 9 10 11 12 13 +-14",
          "1 2 3 4 5 6 7 8 9 10 11 12 13 +"}) {
        EXPECT_THROW(parse_calibration(bad), CalibrationFileError) << bad;
    }
}

TEST_F(CalibrationExchange, loading_a_file_uploads_it_and_reads_it_back) {
    ScriptedTarget target;
    connect(target, 20);
    CalibrationRecord from_file;
    from_file.M4y = 116.25;
    from_file.v = 342;
    write_calibration_file(dir.root() / "mine.cal", from_file);
    ScriptedPrompter prompter;
    prompter.opened_files.otherwise = (dir.root() / "mine.cal").string();

    EXPECT_TRUE(load_calibration_from_file(link, prompter));

    // The order matters: the user confirms the replacement before being asked for a file.
    EXPECT_EQ(prompter.asked,
              (std::vector<std::string>{"Warning|Replace current calibration data ?",
                                        "Open calibration file|*.cal"}));
    ASSERT_EQ(target.uploads.size(), 1u);
    EXPECT_EQ(target.uploads[0], raw_of(from_file));
    EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{from_file});
    EXPECT_EQ(read_calibration_file(data_file("lastcal.cal")), from_file);
}

TEST_F(CalibrationExchange, a_refused_file_or_a_cancel_changes_nothing) {
    ScriptedTarget target;
    auto port = connect(target, 20);
    get_cal(link);
    const CalibrationRecord before = mw.target.calibration();
    port->clear_writes();
    // Thirteen numbers, one too few, so the file is refused before anything is sent.
    write_text(dir.root() / "short.cal", "1 2 3 4 5 6 7 8 9 10 11 12 13\n");
    ScriptedPrompter prompter;
    prompter.opened_files.otherwise = (dir.root() / "short.cal").string();

    EXPECT_FALSE(load_calibration_from_file(link, prompter));
    EXPECT_EQ(prompter.shown.size(), 1u);

    // Second case: the user declines. The file named next is never created, as nothing should get
    // as far as opening it.
    prompter.confirmations.otherwise = false;
    prompter.opened_files.otherwise = (dir.root() / "unused.cal").string();
    EXPECT_FALSE(load_calibration_from_file(link, prompter));

    EXPECT_EQ(mw.target.calibration(), before);
    // Covers both attempts, since the writes were last cleared before the first.
    EXPECT_TRUE(port->writes().empty());
}

TEST_F(CalibrationExchange, a_read_back_that_finds_no_target_is_no_success) {
    ScriptedTarget target;
    connect(target, 20);
    write_calibration_file(dir.root() / "mine.cal", CalibrationRecord{});
    ScriptedPrompter prompter;
    prompter.opened_files.otherwise = (dir.root() / "mine.cal").string();
    // The upload goes out, then the target falls silent and is unplugged: the read-back gives
    // up and the new connection finds nothing.
    target.answers_calibration = false;
    // Has to come after `connect`, which needs the port to open; from here on only a reconnection
    // is refused.
    factory.refuse("/dev/ttyUSB0");

    EXPECT_FALSE(load_calibration_from_file(link, prompter));

    // The upload itself went through, so the false result comes from the read-back alone.
    EXPECT_EQ(target.uploads.size(), 1u);
    EXPECT_FALSE(mw.settings.calibrated);
    EXPECT_EQ(mw.target.port_count(), 0u);
    EXPECT_EQ(prompter.shown.size(), 1u);
}

TEST_F(CalibrationExchange, a_failed_upload_keeps_the_calibration_the_target_still_has) {
    ScriptedTarget target;
    auto port = connect(target, 20);
    get_cal(link);
    const CalibrationRecord before = mw.target.calibration();
    CalibrationRecord from_file;
    // Within the margins, so the load can fail only at the write, not at the plausibility check.
    from_file.cal_temp = 180;
    write_calibration_file(dir.root() / "mine.cal", from_file);
    ScriptedPrompter prompter;
    prompter.opened_files.otherwise = (dir.root() / "mine.cal").string();
    // Armed last, after the connection and the first read, so that it hits the upload's first
    // write.
    port->fail_next_write();

    EXPECT_FALSE(load_calibration_from_file(link, prompter));

    // The values from the file must not stay in the station when the target never received them,
    // or shots would be scored with a calibration the target does not have.
    EXPECT_EQ(mw.target.calibration(), before);
    EXPECT_EQ(prompter.shown.size(), 1u);
}

}  // namespace
}  // namespace halvik::testing
