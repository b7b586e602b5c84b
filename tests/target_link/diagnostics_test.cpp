// The diagnostics window's logic on a fake port and virtual time.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "link_test_fixture.h"
#include "protocol/calibration_block.h"
#include "support/scripted_prompter.h"
#include "target_link/diagnostics.h"

namespace halvik::testing {
namespace {

class RecordingDiagnosticsView : public DiagnosticsView {
  public:
    void set_mic_on(int microphone) override { mics_on.push_back(microphone); }
    void set_temperature_text(const std::string& text) override { temperature = text; }
    void set_counters_text(const std::string& text) override { counters = text; }
    std::vector<int> mics_on;
    std::string counters;
    std::string temperature = "temperature:";
};

Bytes record(std::uint8_t m1, std::uint8_t m2, std::uint8_t m3, std::uint8_t m4, int temp) {
    return {m1,
            m2,
            m3,
            m4,
            static_cast<std::uint8_t>(temp & 0xFF),
            static_cast<std::uint8_t>(temp >> 8)};
}

class DiagnosticsTest : public LinkTest {
  protected:
    DiagnosticsTest() {
        port = factory.add("/dev/ttyUSB0");
        mw.target.attach(port);
        mw.status = AppStatus::DIAGNOSE;
    }
    // The target sends one record half a second into the refresh's 1 s wait.
    void record_arrives(const Bytes& bytes) { port->feed_at(clock.now() + 0.5, bytes); }

    std::shared_ptr<FakeSerialPort> port;
    RecordingDiagnosticsView view_rec;
    ScriptedPrompter prompter;
    Diagnostics diagnostics{link, view_rec};
};

TEST_F(DiagnosticsTest, opening_sends_d_and_a_refresh_reads_one_record_after_one_second) {
    diagnostics.open();
    EXPECT_EQ(port->written_text(), std::vector<std::string>{"d"});

    port->feed(record(0, 0, 0, 0, 99));  // stale: emptied before the wait
    record_arrives(record(1, 0, 0, 0, 175));
    const double before = clock.now();
    diagnostics.refresh();
    EXPECT_DOUBLE_EQ(clock.now() - before, 1.0);
    EXPECT_EQ(diagnostics.current_temp_reading, 175);
    EXPECT_EQ(view_rec.temperature, "Temperature:22.00");
    EXPECT_EQ(view_rec.mics_on, std::vector<int>{1});
}

// The link's counters, the frames the intake threw away among them, on opening and with
// every refresh.
TEST_F(DiagnosticsTest, the_counters_show_on_opening_and_follow_every_refresh) {
    mw.target.connection_error_counter = 1;
    mw.target.overflow_counter = 2;
    mw.target.abandoned_frame_counter = 3;
    diagnostics.open();
    EXPECT_EQ(view_rec.counters, "Connection errors: 1   Overflows: 2   Abandoned frames: 3");
    mw.target.abandoned_frame_counter = 1000;
    diagnostics.refresh();  // no record comes: the counters show all the same
    EXPECT_EQ(view_rec.counters, "Connection errors: 1   Overflows: 2   Abandoned frames: 1000");
}

TEST_F(DiagnosticsTest, a_microphone_once_on_stays_on_and_a_missing_record_changes_nothing) {
    record_arrives(record(1, 0, 3, 0, 272));  // 97 counts above cal_temp: 23 C more
    diagnostics.refresh();
    EXPECT_EQ(view_rec.temperature, "Temperature:45.00");
    record_arrives(record(0, 1, 0, 0, 175));
    diagnostics.refresh();
    EXPECT_EQ(view_rec.mics_on, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(diagnostics.mic_on, (std::array<bool, 4>{true, true, true, false}));

    record_arrives(Bytes{1, 1, 1});  // half a record
    diagnostics.refresh();
    EXPECT_EQ(view_rec.temperature, "Temperature:22.00");
    EXPECT_EQ(diagnostics.current_temp_reading, 175);
}

// A target still armed for shooting sends 10-byte shot frames among its records.
TEST_F(DiagnosticsTest, only_whole_records_reach_the_display) {
    const Bytes frame{0x10, 0x27, 0x5E, 0x1D, 0xBE, 0x1E, 0x40, 0x1F, 175, 0};  // 3rd capture 7870
    const auto joined = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const struct {
        const char* name;
        Bytes arrived;
        const char* shown;
    } cases[] = {
        {"two records: the latest", joined({record(0, 0, 0, 0, 176), record(0, 0, 0, 0, 178)}),
         "Temperature:22.71"},
        {"a frame first", joined({frame, record(0, 0, 0, 0, 175)}), "Temperature:22.71"},
        {"a frame last", joined({record(0, 0, 0, 0, 175), frame}), "Temperature:22.71"},
        {"three frames and three records, a multiple of six",
         joined({record(0, 0, 0, 0, 175), frame, record(0, 0, 0, 0, 175), frame, frame,
                 record(0, 0, 0, 0, 175)}),
         "Temperature:22.71"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record_arrives(c.arrived);
        diagnostics.refresh();
        EXPECT_EQ(view_rec.temperature, c.shown);
    }
    EXPECT_EQ(diagnostics.current_temp_reading, 178);
    EXPECT_TRUE(view_rec.mics_on.empty());  // a frame's bytes turned no microphone on
}

TEST_F(DiagnosticsTest, temperature_calibration_rounds_halves_to_even_and_uploads) {
    struct Case {
        double true_temperature;
        int reading;
        int expected_cal_temp;
    };
    // 3 / (23 / 97) = 12.65 counts, so 13; 22 C is the reading itself; 20 C is -8.43 counts,
    // so 8 counts above the reading; 22.1 C is 0.42 counts, so none.
    const std::vector<Case> cases = {
        {25.0, 200, 187}, {22.0, 200, 200}, {20.0, 150, 158}, {22.1, 180, 180}};
    for (const Case& c : cases) {
        port->clear_writes();
        record_arrives(record(1, 1, 1, 1, c.reading));
        diagnostics.refresh();
        prompter.reals.otherwise = c.true_temperature;
        ASSERT_TRUE(diagnostics.cal_temp(prompter));
        EXPECT_EQ(prompter.asked.back(), "Temperature|Target true temperature");
        EXPECT_EQ(mw.target.calibration().cal_temp, c.expected_cal_temp) << c.true_temperature;
        // The upload: "w", "c", "a", "l", then the 28 bytes, cal_temp last, high byte first.
        const auto& writes = port->writes();
        ASSERT_EQ(writes.size(), 5U);
        EXPECT_EQ(port->written_text()[0], "w");
        const Bytes& data = writes.back();
        ASSERT_EQ(data.size(), 28U);
        EXPECT_EQ(data[26] * 256 + data[27], c.expected_cal_temp);
        EXPECT_TRUE(console.contains("new cal_temp:" + std::to_string(c.expected_cal_temp)));
    }
    // Not read back: shots keep the calibration of the last read (none here).
    EXPECT_TRUE(mw.target.cal_data().empty());
    // The label uses the new value at once: the last reading now shows the true temperature.
    EXPECT_EQ(view_rec.temperature, "Temperature:22.00");
}

TEST_F(DiagnosticsTest, calibration_needs_a_reading_and_an_answer) {
    prompter.reals.otherwise = 25.0;
    EXPECT_FALSE(diagnostics.cal_temp(prompter));  // no refresh yet
    EXPECT_TRUE(prompter.asked.empty());

    record_arrives(record(1, 1, 1, 1, 200));
    diagnostics.refresh();
    port->clear_writes();
    prompter.reals.otherwise.reset();  // cancelled
    EXPECT_FALSE(diagnostics.cal_temp(prompter));
    EXPECT_EQ(prompter.asked, std::vector<std::string>{"Temperature|Target true temperature"});
    EXPECT_EQ(mw.target.calibration().cal_temp, 175);
    EXPECT_TRUE(port->writes().empty());
}

TEST_F(DiagnosticsTest, closing_warns_returns_to_main_and_resets_the_target) {
    diagnostics.close(prompter);
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_EQ(prompter.shown[0],
              "RESET|Please wait 8 seconds for target to reset. Target lights will blink \n Works "
              "only on FW never than 17022018");
    EXPECT_EQ(mw.status, AppStatus::MAIN);
    EXPECT_EQ(port->written_text(), std::vector<std::string>{"f"});
}

}  // namespace
}  // namespace halvik::testing
