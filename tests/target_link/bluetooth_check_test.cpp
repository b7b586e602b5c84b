// The Bluetooth power check against a scripted module behind a fake port.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/fake_serial_port.h"
#include "support/virtual_clock.h"
#include "target_link/bluetooth_check.h"

namespace halvik::testing {
namespace {

// A module in the target: answers "$$$", its settings and the power change as scripted.
struct ScriptedModule {
    std::string command_mode_reply = "CMD\r\n";
    // The cases below expect a module reporting "04" to be sent the change command, and one
    // reporting "10" to be left alone.
    std::string power = "04";
    bool sends_settings = true;
    std::string power_reply = "AOK\r\n";
    double power_reply_delay_s = 0.3;

    // The responder keeps `this` and a reference to the clock, so both must outlive any use of the
    // port. The module's fields are read when a command arrives, so changes made after attaching
    // still count.
    void attach(FakeSerialPort& port, VirtualClock& clock) {
        port.set_responder([this, &clock](FakeSerialPort& p, const Bytes& bytes) {
            const std::string text(bytes.begin(), bytes.end());
            if (text == "$$$") {
                p.feed(command_mode_reply);
            } else if (text == "O\n" && sends_settings) {
                std::string settings =
                    "***Settings***\r\nBTA=0006664B2F1A\r\nBTName=target\r\n"
                    "Baudrt(SW4)=115K\r\nMode =Slav\r\nAuthen=0\r\nPinCode=1234"
                    "\r\nBonded=0\r\nRem=NONE SET\r\nTX Power=" +
                    power + "\r\n";
                // The text is 140 characters with a two-digit power, so ten dashes bring the reply
                // to exactly 150.
                settings.resize(150, '-');
                p.feed(settings);
            } else if (text == "SY,0010\n") {
                // The first bytes are noise; the confirmation follows later.
                p.feed("?\r\n");
                const std::string reply = power_reply;
                p.feed_at(clock.now() + power_reply_delay_s, Bytes(reply.begin(), reply.end()));
            }
        });
    }
};

struct Case {
    const char* name;
    ScriptedModule module;
    BluetoothCheckResult result;
    std::vector<std::string> writes;
};

TEST(BluetoothCheck, each_outcome_sends_the_command_mode_exchange) {
    ScriptedModule ok_module;
    ok_module.power = "10";
    ScriptedModule low_power;
    ScriptedModule no_cmd;
    no_cmd.command_mode_reply = "ERR\r\n";
    ScriptedModule no_settings;
    no_settings.sends_settings = false;
    ScriptedModule never_confirms;
    never_confirms.power_reply = "ERR\r\n";

    // The closing "---\n" is expected whenever command mode was entered, including both failures,
    // so the module is not left in it. A module that never answered "CMD" must not be sent it.
    const std::vector<Case> cases = {
        {"power already 16 dBm",
         ok_module,
         BluetoothCheckResult::SETTINGS_OK,
         {"$$$", "O\n", "---\n"}},
        {"power changed",
         low_power,
         BluetoothCheckResult::POWER_CHANGED,
         {"$$$", "O\n", "SY,0010\n", "---\n"}},
        {"no command mode", no_cmd, BluetoothCheckResult::NO_COMMAND_MODE, {"$$$"}},
        {"settings never arrive",
         no_settings,
         BluetoothCheckResult::FAILED,
         {"$$$", "O\n", "---\n"}},
        {"change never confirmed",
         never_confirms,
         BluetoothCheckResult::FAILED,
         {"$$$", "O\n", "SY,0010\n", "---\n"}},
    };
    // A new clock and port for each case keep the recorded writes free of those from the case
    // before.
    for (const Case& c : cases) {
        ConsoleCapture console;
        VirtualClock clock{0};
        FakeSerialPort port("/dev/rfcomm0", &clock);
        port.feed("stale");  // emptied before the module is asked
        // attach() is not const and the responder points at the module, so the case's const module
        // is copied into a local that lives as long as the port.
        ScriptedModule module = c.module;
        module.attach(port, clock);
        EXPECT_EQ(check_bluetooth(port, clock), c.result) << c.name;
        EXPECT_EQ(port.written_text(), c.writes) << c.name;
        EXPECT_GE(port.input_resets(), 1) << c.name;
    }
}

TEST(BluetoothCheck, waits_are_bounded_by_their_check_counts) {
    ConsoleCapture console;
    VirtualClock clock{0};
    FakeSerialPort port("/dev/rfcomm0", &clock);  // a module that never answers
    EXPECT_EQ(check_bluetooth(port, clock), BluetoothCheckResult::NO_COMMAND_MODE);
    EXPECT_TRUE(console.contains("reading settings failed, returning"));
    // Compared with a tolerance because 0.1 has no exact binary form and the sum of many such
    // pauses drifts slightly.
    EXPECT_NEAR(clock.paused_total(), kCommandModeChecks * 0.1, 1e-6);

    ScriptedModule silent_after_cmd;
    silent_after_cmd.sends_settings = false;
    // A second clock, because paused_total() keeps adding up and would still include the first
    // wait.
    VirtualClock clock2{0};
    FakeSerialPort port2("/dev/rfcomm0", &clock2);
    silent_after_cmd.attach(port2, clock2);
    EXPECT_EQ(check_bluetooth(port2, clock2), BluetoothCheckResult::FAILED);
    // "CMD" is fed while "$$$" is being written, so entering command mode takes no time and the
    // total is the wait for the settings alone.
    EXPECT_NEAR(clock2.paused_total(), kBluetoothReplyChecks * 0.1, 1e-3);
}

TEST(BluetoothCheck, messages_per_outcome) {
    EXPECT_EQ(bluetooth_check_message(BluetoothCheckResult::SETTINGS_OK),
              "Bluetooth settings were OK !");
    EXPECT_EQ(bluetooth_check_message(BluetoothCheckResult::POWER_CHANGED),
              "Bluetooth power level changed to 16dBm !");
    EXPECT_EQ(bluetooth_check_message(BluetoothCheckResult::FAILED), "Failed checking Bluetooth");
    // The one outcome without a text of its own: the caller gets no message to show.
    EXPECT_EQ(bluetooth_check_message(BluetoothCheckResult::NO_COMMAND_MODE), std::nullopt);
}

}  // namespace
}  // namespace halvik::testing
