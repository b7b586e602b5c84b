// Finding the target: the last port first, then a search over the listed ports, each probed
// with "q"; the labels the main window shows; a new target from the shooting window.

#include <gtest/gtest.h>

#include <fstream>

#include "link_test_fixture.h"
#include "target_link/last_port_file.h"
#include "target_link/new_target.h"
#include "target_link/port_discovery.h"
#include "target_link/serial_ports.h"

namespace halvik::testing {
namespace {

using Discovery = LinkTest;

std::vector<std::string> texts(const FakeSerialPort& port) {
    return port.written_text();
}

TEST_F(Discovery, last_port_that_answers_is_taken_without_a_search) {
    ScriptedTarget target;
    auto port = target_on("/dev/ttyUSB3", target);
    write_last_port(dir.data_dir(), "/dev/ttyUSB3");
    mw.settings.brightness = 120;

    ASSERT_TRUE(open_serial_from_file(link));

    EXPECT_EQ(list_calls, 0);
    ASSERT_EQ(mw.target.port_count(), 1u);
    EXPECT_EQ(mw.target.shared_port(), port);
    EXPECT_TRUE(mw.target.connection_status);
    EXPECT_EQ(mw.target.port_name(), "/dev/ttyUSB3");
    EXPECT_EQ(view.messages.front(), "Checking port /dev/ttyUSB3");
    // Probe: "e", "q"; then "e" again and the light as one write of two bytes.
    ASSERT_EQ(port->writes().size(), 4u);
    EXPECT_EQ(port->writes()[0], (Bytes{'e'}));
    EXPECT_EQ(port->writes()[1], (Bytes{'q'}));
    EXPECT_EQ(port->writes()[2], (Bytes{'e'}));
    EXPECT_EQ(port->writes()[3], (Bytes{'b', 120}));
    // 2 s after opening, 1 s after "e", the answer to "q" and one quiet read step after it,
    // 1 s after "e", 1 s after the light.
    EXPECT_DOUBLE_EQ(clock.now(), 5.125);
}

TEST_F(Discovery, a_light_level_outside_the_byte_does_not_lose_the_target) {
    // A hand-edited settings file can hold any integer as the light level.
    const std::pair<int, std::uint8_t> cases[] = {{300, 255}, {-5, 0}};
    for (const auto& [brightness, sent] : cases) {
        SCOPED_TRACE(brightness);
        const std::string name = "/dev/ttyUSB" + std::to_string(brightness);
        ScriptedTarget target;
        auto port = target_on(name, target);
        mw.settings.brightness = brightness;

        EXPECT_TRUE(try_open_spesific_port(link, name));

        ASSERT_EQ(mw.target.port_count(), 1u);
        EXPECT_EQ(mw.target.shared_port(), port);
        EXPECT_EQ(port->writes().back(), (Bytes{'b', sent}));
        EXPECT_EQ(mw.settings.brightness, brightness);
    }
}

TEST_F(Discovery, a_vanished_last_port_leads_to_a_search_where_the_second_port_answers) {
    ScriptedTarget silent;
    silent.probe_reply.reset();
    ScriptedTarget target;
    auto first = target_on("/dev/ttyACM0", silent);
    auto second = target_on("/dev/ttyUSB0", target);
    write_last_port(dir.data_dir(), "/dev/ttyUSB7");  // no longer there
    listed_ports = {"/dev/ttyACM0", "/dev/ttyUSB0"};

    open_serial(link);

    EXPECT_EQ(list_calls, 1);
    EXPECT_EQ(texts(*first), (std::vector<std::string>{"e", "q"}));
    EXPECT_FALSE(first->is_open());
    ASSERT_EQ(mw.target.port_count(), 1u);
    EXPECT_EQ(mw.target.shared_port(), second);
    EXPECT_EQ(read_last_port(dir.data_dir()), "/dev/ttyUSB0");
    // The last-port file holds the bare name, no line end.
    std::ifstream in(data_file("lastport.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/dev/ttyUSB0");
}

TEST_F(Discovery, a_last_port_file_that_cannot_be_written_does_not_lose_the_target) {
    ScriptedTarget target;
    target_on("/dev/ttyUSB0", target);
    // The temporary file cannot be created where a folder of its name stands.
    std::filesystem::create_directories(data_file("lastport.txt.new"));

    EXPECT_TRUE(try_open_spesific_port(link, "/dev/ttyUSB0"));

    EXPECT_EQ(mw.target.port_count(), 1u);
    EXPECT_TRUE(mw.target.connection_status);
    EXPECT_TRUE(console.contains("Cannot save the last port"));
}

TEST_F(Discovery, ports_that_do_not_answer_one_are_closed_and_skipped) {
    struct Case {
        const char* what;
        std::optional<std::uint8_t> reply;
        bool opens;
        double seconds;  // until the probe gives up
    };
    // 2 s after opening, 1 s after "e", the answer and a quiet step or the whole 2 s for one,
    // 1 s after closing.
    const Case cases[] = {
        {"answers 0", '0', true, 4.125},
        {"answers a byte that is not text", 0xFF, true, 4.125},
        {"does not answer", std::nullopt, true, 6.0},
        {"cannot be opened", '1', false, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("/dev/ttyS") + std::to_string(&c - cases);
        ScriptedTarget target;
        target.probe_reply = c.reply;
        auto port = target_on(name, target);
        if (!c.opens) {
            factory.refuse(name);
        }
        const double start = clock.now();

        EXPECT_FALSE(try_open_spesific_port(link, name));

        EXPECT_EQ(mw.target.port_count(), 0u);
        EXPECT_FALSE(mw.target.connection_status);
        EXPECT_FALSE(port->is_open() && c.opens);
        EXPECT_FALSE(read_last_port(dir.data_dir()).has_value());
        EXPECT_DOUBLE_EQ(clock.now() - start, c.seconds);
    }
}

TEST_F(Discovery, no_target_anywhere_shows_no_target_in_the_main_window_even_behind_a_window) {
    listed_ports = {"/dev/ttyUSB0"};  // listed, but gone when probed
    open_serial(link);
    EXPECT_EQ(mw.target.port_count(), 0u);
    EXPECT_FALSE(mw.target.connection_status);
    EXPECT_EQ(view.info_labels, std::vector<std::string>{"No Target on red"});
    EXPECT_TRUE(console.contains("Exiting open new port with False"));

    // Behind an open window too: the main window must show the true state when it returns.
    view.info_labels.clear();
    mw.status = AppStatus::PRACTISE;
    open_serial(link);
    EXPECT_EQ(view.info_labels, std::vector<std::string>{"No Target on red"});
}

// A user outside the serial ports' group hears why in the window, once, until a target answers.
TEST_F(Discovery, no_target_for_want_of_the_serial_group_advises_in_the_main_window) {
    bool group_missing = true;
    link.serial_group_missing = [&group_missing] { return group_missing; };
    const std::string advice =
        "No permission for the serial ports: add yourself to the dialout group: sudo adduser "
        "$USER dialout, then log in again";

    open_serial(link);
    open_serial(link);  // the poll searching again says nothing new
    EXPECT_EQ(view.serial_advice, std::vector<std::string>{advice});
    EXPECT_EQ(view.info_labels.back(), "No Target on red");
    EXPECT_TRUE(console.contains("sudo adduser $USER dialout"));

    // Logged in again with the group, a target answers: the advice goes.
    group_missing = false;
    ScriptedTarget target;
    target_on("/dev/ttyUSB0", target);
    listed_ports = {"/dev/ttyUSB0"};
    open_serial(link);
    EXPECT_EQ(view.serial_advice, (std::vector<std::string>{advice, ""}));
}

TEST_F(Discovery, no_target_with_the_serial_group_gives_no_advice) {
    link.serial_group_missing = [] { return false; };
    open_serial(link);
    EXPECT_TRUE(view.serial_advice.empty());
}

TEST_F(Discovery, connection_reads_version_then_calibration_and_shows_connected) {
    ScriptedTarget target;
    target.version = 1500;
    auto port = target_on("/dev/ttyUSB0", target);
    listed_ports = {"/dev/ttyUSB0"};

    try_open_serial(link);

    const auto written = texts(*port);
    const auto g = std::find(written.begin(), written.end(), "g");
    const auto c = std::find(written.begin(), written.end(), "c");
    ASSERT_NE(g, written.end());
    EXPECT_LT(g, c);
    EXPECT_EQ(mw.target.fw_version, 1500);
    EXPECT_TRUE(mw.settings.calibrated);
    ASSERT_EQ(mw.target.cal_data().size(), 1u);
    EXPECT_EQ(view.info_labels, std::vector<std::string>{"Connected on green"});

    // Already calibrated: a new connection reads neither again.
    port->clear_writes();
    open_serial(link);
    EXPECT_EQ(texts(*port), (std::vector<std::string>{"e", "q", "e", std::string("b\x78", 2)}));
}

// Each reply ends its wait once it has come; a target that needs the whole wait still gets it.
// The pauses that wait for no reply (2 s after opening, 1 s after each "e", 1 s after the
// light) stay whole.
TEST_F(Discovery, the_connection_waits_for_each_reply_only_until_it_has_come) {
    const struct {
        const char* what;
        double reply_after_s;
        double seconds;
    } cases[] = {
        // 5 s of fixed pauses, then the probe, the version and the calibration: each its reply
        // and one quiet read step after it.
        {"a target that answers at once", 0, 5 + 3 * 0.125},
        // Just inside each 2 s wait: as long as the full waits took.
        {"a target that answers late", 1.9, 5 + 3 * 2.0},
        // The calibration after its 2 s comes at the next of the checks 0.5 s apart.
        {"a target slower than the waits", 2.2, 5 + 2 * 0.125 + 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedTarget target;
        target.version = 1500;
        const double late = c.reply_after_s;
        target.deliver = [&, late](FakeSerialPort& p, const std::string& command,
                                   const Bytes& reply) {
            // Past its 2 s the probe and the version count as unanswered; only the calibration
            // may come later.
            const bool may_be_late = late < 2 || command == "c";
            p.feed_at(clock.now() + (may_be_late ? late : 0), reply);
        };
        const std::string name = std::string("/dev/ttyUSB") + std::to_string(&c - cases);
        target_on(name, target);
        write_last_port(dir.data_dir(), name);
        mw.settings.calibrated = false;
        view.info_labels.clear();
        const double start = clock.now();

        open_serial(link);

        EXPECT_EQ(view.info_labels, std::vector<std::string>{"Connected on green"});
        EXPECT_EQ(mw.target.fw_version, 1500);
        EXPECT_TRUE(mw.settings.calibrated);
        EXPECT_DOUBLE_EQ(clock.now() - start, c.seconds);
        close_target_ports(mw);
    }
}

TEST_F(Discovery, failure_inside_the_connection_shows_no_target_in_lower_case) {
    ScriptedTarget target;
    target.answers_calibration = false;  // answers the probe, never sends its calibration
    target_on("/dev/ttyUSB0", target);
    listed_ports = {"/dev/ttyUSB0"};

    try_open_serial(link);

    ASSERT_FALSE(view.info_labels.empty());
    // The lower-case "target" tells this failure apart from a search that finds no port, which
    // shows "No Target". Earlier attempts may have left labels as well, so only the last one is
    // compared.
    EXPECT_EQ(view.info_labels.back(), "No target on red");
    EXPECT_FALSE(mw.settings.calibrated);
    EXPECT_TRUE(console.contains("Error in fetch calibration"));
    // The read is retried a bounded number of times: three connections, each waiting 2 s plus
    // 10 s for the calibration, instead of waiting for ever.
    EXPECT_EQ(link_opens("/dev/ttyUSB0"), 3);
    // Three rounds of about 7 s to connect and 12 s of waiting come to roughly 57 s of virtual
    // time, well inside this limit.
    EXPECT_LT(clock.now(), 100.0);
}

class RecordingHooks : public NewTargetHooks {
  public:
    void cancel_pending_tick() override { calls.push_back("cancel tick"); }
    void resend_threshold() override { calls.push_back("threshold"); }
    std::vector<std::string> calls;
};

TEST_F(Discovery, new_target_without_a_target_fails_and_leaves_no_port) {
    ScriptedTarget old_target;
    auto old_port = target_on("/dev/ttyUSB0", old_target);
    ASSERT_TRUE(try_open_spesific_port(link, "/dev/ttyUSB0"));
    mw.settings.calibrated = true;
    factory.refuse("/dev/ttyUSB0");  // unplugged before "n" was pressed
    listed_ports = {};
    RecordingHooks hooks;

    EXPECT_EQ(connect_new_target(link, hooks), "fail");

    EXPECT_EQ(mw.target.port_count(), 0u);
    EXPECT_FALSE(old_port->is_open());
    EXPECT_FALSE(mw.target.connection_status);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"cancel tick"});
}

TEST_F(Discovery, new_target_is_read_and_gets_the_sessions_threshold) {
    ScriptedTarget target;
    target.version = 2500;
    auto port = target_on("/dev/ttyUSB1", target);
    listed_ports = {"/dev/ttyUSB1"};
    mw.settings.calibrated = true;  // the old target's calibration
    RecordingHooks hooks;

    EXPECT_EQ(connect_new_target(link, hooks), "success");

    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"cancel tick", "threshold"}));
    EXPECT_EQ(mw.target.fw_version, 2500);
    EXPECT_TRUE(mw.settings.calibrated);
    EXPECT_EQ(mw.target.shared_port(), port);
}

TEST(PortNames, linux_candidates_are_tty_and_a_letter) {
    const std::pair<const char*, bool> cases[] = {
        {"ttyUSB0", true}, {"ttyACM0", true},  {"ttyS1", true},
        {"ttyAMA0", true}, {"tty0", false},    {"tty", false},
        {"tty63", false},  {"console", false}, {"ptmx", false},
    };
    // The character after "tty" decides: "ttyS1" has a letter there, "tty0" and "tty63" a digit,
    // and plain "tty" nothing at all.
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(is_linux_tty_name(name), expected) << name;
    }
    EXPECT_TRUE(is_macos_tty_name("tty.usbserial-A1"));
    // On macOS the dot after "tty" matters; "ttys000" has a letter there instead and is refused.
    EXPECT_FALSE(is_macos_tty_name("ttys000"));
}

TEST(PortNames, devices_are_listed_sorted_with_their_directory) {
    TempDataDir dir;
    const auto dev = dir.root() / "dev";
    std::filesystem::create_directories(dev);
    // Ordinary files are enough because the filter looks at names, not at file types. They are
    // created out of order so that the sorted result is not an accident.
    for (const char* name : {"ttyUSB1", "tty0", "ttyACM0", "null", "ttyUSB0"}) {
        std::ofstream(dev / name).put('x');
    }
    EXPECT_EQ(devices_in(dev, is_linux_tty_name),
              (std::vector<std::string>{(dev / "ttyACM0").string(), (dev / "ttyUSB0").string(),
                                        (dev / "ttyUSB1").string()}));
    // A directory that does not exist gives an empty list rather than an exception.
    EXPECT_TRUE(devices_in(dir.root() / "missing", is_linux_tty_name).empty());
}

TEST(PortNames, enumeration_keeps_ports_that_open_and_close_with_library_defaults) {
    VirtualClock clock(0);
    FakeSerialPortFactory factory(&clock);
    auto usb = factory.add("/dev/ttyUSB0");
    factory.add("/dev/ttyS0");
    factory.refuse("/dev/ttyS0", /*permission=*/true);
    ConsoleCapture console;

    // Three outcomes in one call: permission refused, opens, and unknown to the factory. The two
    // failures are left out without ending the enumeration, and they add nothing to the 2 s
    // measured below.
    const auto kept = serial_ports(factory, clock, {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB9"});

    EXPECT_EQ(kept, std::vector<std::string>{"/dev/ttyUSB0"});
    EXPECT_FALSE(usb->is_open());
    // The library_defaults flag marks these trial opens, which is how link_opens in the fixture
    // leaves them out of its count.
    for (const auto& call : factory.opens()) {
        EXPECT_TRUE(call.settings.library_defaults) << call.name;
    }
    EXPECT_DOUBLE_EQ(clock.now(), 2.0);  // 1 s before and 1 s after closing the one kept
    EXPECT_TRUE(console.contains("/dev/ttyUSB0"));
}

}  // namespace
}  // namespace halvik::testing
