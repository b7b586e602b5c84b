#pragma once
// Golden byte vectors of the target's serial link, written out by hand from the protocol's
// tables and worked examples. The station's codec and the virtual target's own codec are both
// tested against this one table: a fault shared by the two sides cannot hide behind their
// agreement.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvik::golden {

using Wire = std::vector<std::uint8_t>;

// --- target to station ---

// Shot frame: ICR1, ICR3, ICR4, ICR5 (microphones 1 to 4) and temp, each low byte first.
struct ShotFrameVector {
    const char* name;
    Wire bytes;
    std::array<std::uint16_t, 4> captures;
    std::uint16_t temp;
    bool late;
    bool ghost;
};
inline const std::vector<ShotFrameVector> kShotFrames = {
    {"worked example",
     {0x10, 0x27, 0x20, 0x4E, 0x30, 0x75, 0x40, 0x9C, 0xAF, 0x00},
     {10000, 20000, 30000, 40000},
     175,
     false,
     false},
    {"both bytes of every field count",
     {0xFE, 0xFF, 0x01, 0x00, 0x00, 0x01, 0x34, 0x12, 0x00, 0x80},
     {65534, 1, 256, 0x1234},
     0x8000,
     false,
     false},
    {"late shot: ten zero bytes", Wire(10, 0), {0, 0, 0, 0}, 0, true, false},
    {"ghost: four zero captures and the temperature",
     {0, 0, 0, 0, 0, 0, 0, 0, 0xAF, 0x00},
     {0, 0, 0, 0},
     175,
     false,
     true},
};

// Diagnostic record after "d": four microphone status bytes, then temp low byte first.
struct DiagnosticVector {
    Wire bytes;
    std::array<std::uint8_t, 4> mic_status;
    std::uint16_t temp;
};
inline const std::vector<DiagnosticVector> kDiagnosticRecords = {
    {{1, 0, 7, 0, 0x10, 0x01}, {1, 0, 7, 0}, 272},
    {{1, 1, 1, 1, 0xAF, 0x00}, {1, 1, 1, 1}, 175},
};

// Reply to "g": the firmware version, low byte first.
struct VersionVector {
    Wire bytes;
    std::uint16_t version;
};
inline const std::vector<VersionVector> kVersionReplies = {
    {{0x14, 0x00}, 20},   {{0xE8, 0x03}, 1000}, {{0xE9, 0x03}, 1001},
    {{0xCF, 0x07}, 1999}, {{0xA1, 0x0F}, 4001},
};

// Reply to "q" when a target is on the port.
inline const Wire kProbeAnswer = {'1'};

// Timer rate by firmware version, starting from 16 MHz: 2 MHz strictly between 1000 and 4000
// (2000 and 3000 included), 16 MHz for the rest.
struct TimerRateVector {
    std::uint16_t version;
    double rate;
};
inline const std::vector<TimerRateVector> kTimerRates = {
    {0, 16e6},   {20, 16e6},  {999, 16e6}, {1000, 16e6}, {1001, 2e6},  {1999, 2e6},
    {2000, 2e6}, {2500, 2e6}, {3000, 2e6}, {3999, 2e6},  {4000, 16e6}, {65535, 16e6},
};

// Calibration block, the reply to "c": 14 raw values low byte first, in record order
// M1x M1y M2x M2y M3x M3y M4x M4y v vx_13 vx_24 offset_13 offset_24 cal_temp.
using RawCalibration = std::array<std::uint16_t, 14>;
using CalibrationValues = std::array<double, 14>;
struct CalibrationBlockVector {
    const char* name;
    Wire bytes;
    RawCalibration raw;
    CalibrationValues values;
};
inline const std::vector<CalibrationBlockVector> kCalibrationBlocks = {
    {"the default calibration",
     {0x1C, 0x27, 0xD7, 0x2C, 0x1C, 0x27, 0x01, 0x2D, 0x1C, 0x27, 0xD7, 0x2C, 0x1C, 0x27,
      0x01, 0x2D, 0x60, 0x86, 0xE8, 0x03, 0xE8, 0x03, 0x10, 0x27, 0x10, 0x27, 0xAF, 0x00},
     {10012, 11479, 10012, 11521, 10012, 11479, 10012, 11521, 34400, 1000, 1000, 10000, 10000, 175},
     {-100.12, -114.79, 100.12, -115.21, 100.12, 114.79, -100.12, 115.21, 344, 1.0, 1.0, 0, 0,
      175}},
    {"every pair 1C 27: the sign comes from the position alone",
     {0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27,
      0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27, 0x1C, 0x27},
     {10012, 10012, 10012, 10012, 10012, 10012, 10012, 10012, 10012, 10012, 10012, 10012, 10012,
      10012},
     {-100.12, -100.12, 100.12, -100.12, 100.12, 100.12, -100.12, 100.12, 100.12, 10.012, 10.012,
      0.012, 0.012, 10012}},
    {"offsets travel shifted by 10 mm: raw 0 and 65535",
     {0x1C, 0x27, 0xD7, 0x2C, 0x1C, 0x27, 0x01, 0x2D, 0x1C, 0x27, 0xD7, 0x2C, 0x1C, 0x27,
      0x01, 0x2D, 0x60, 0x86, 0xE8, 0x03, 0xE8, 0x03, 0x00, 0x00, 0xFF, 0xFF, 0xAF, 0x00},
     {10012, 11479, 10012, 11521, 10012, 11479, 10012, 11521, 34400, 1000, 1000, 0, 65535, 175},
     {-100.12, -114.79, 100.12, -115.21, 100.12, 114.79, -100.12, 115.21, 344, 1.0, 1.0, -10,
      55.535, 175}},
};
// Decoded values are compared within this (r / 1000 - 10 is not exact in binary).
inline constexpr double kCalibrationTolerance = 1e-9;

// --- station to target ---

// Calibration upload: "w", "c", "a", "l" as four writes, then the 14 values high byte first.
// Coordinates and v are truncated, vx and the shifted offsets round halves to even, cal_temp
// is truncated.
struct CalibrationUploadVector {
    const char* name;
    CalibrationValues values;
    RawCalibration raw;
    Wire data;  // the 28 bytes after "cal"
};
inline const std::vector<CalibrationUploadVector> kCalibrationUploads = {
    {"the default calibration",
     {-100.12, -114.79, 100.12, -115.21, 100.12, 114.79, -100.12, 115.21, 344, 1.0, 1.0, 0, 0, 175},
     {10012, 11479, 10012, 11521, 10012, 11479, 10012, 11521, 34400, 1000, 1000, 10000, 10000, 175},
     {0x27, 0x1C, 0x2C, 0xD7, 0x27, 0x1C, 0x2D, 0x01, 0x27, 0x1C, 0x2C, 0xD7, 0x27, 0x1C,
      0x2D, 0x01, 0x86, 0x60, 0x03, 0xE8, 0x03, 0xE8, 0x27, 0x10, 0x27, 0x10, 0x00, 0xAF}},
    {"truncation and halves to even",
     // M1x -100.129 truncates; vx_13 1062.5 and vx_24 1063.5 go to the even neighbour;
     // offset_13 10000.5 and offset_24 0.5 likewise; cal_temp 175.9 truncates; v 300.03 is
     // 30003 although 100 x 300.03 is 30002.999... in binary.
     {-100.129, -114.79, 100.12, -115.21, 100.12, 114.79, -100.12, 115.21, 300.03, 1.0625, 1.0635,
      0.0005, -9.9995, 175.9},
     {10012, 11479, 10012, 11521, 10012, 11479, 10012, 11521, 30003, 1062, 1064, 10000, 0, 175},
     {0x27, 0x1C, 0x2C, 0xD7, 0x27, 0x1C, 0x2D, 0x01, 0x27, 0x1C, 0x2C, 0xD7, 0x27, 0x1C,
      0x2D, 0x01, 0x75, 0x33, 0x04, 0x26, 0x04, 0x28, 0x27, 0x10, 0x00, 0x00, 0x00, 0xAF}},
};
inline const std::vector<Wire> kUploadPrefix = {{'w'}, {'c'}, {'a'}, {'l'}};

// Commands, and the line the virtual target logs for each when it takes it.
struct CommandVector {
    const char* name;
    Wire bytes;
    const char* seen;
};
inline const std::vector<CommandVector> kCommands = {
    {"query", {'q'}, "q"},
    {"acknowledge", {'e'}, "e"},
    {"read calibration", {'c'}, "c"},
    {"firmware version", {'g'}, "g"},
    {"blink", {'a'}, "a"},
    {"diagnostic mode", {'d'}, "d"},
    {"reset", {'f'}, "f"},
    {"window open", {'x'}, "x"},
    {"random shot", {'r'}, "r"},
    {"light 128", {'b', 128}, "b 128"},
    {"light 0", {'b', 0}, "b 0"},
    {"detection threshold 155", {'k', 155}, "k 155"},
    {"timer program 255", {'l', 255}, "l 255"},
    {"band advance 2", {'2'}, "band 2"},
    {"band advance 9", {'9'}, "band 9"},
    {"command mode", {'$', '$', '$'}, "$$$"},
};
inline const CommandVector& command(const std::string& name) {
    for (const auto& c : kCommands) {
        if (name == c.name) {
            return c;
        }
    }
    throw std::out_of_range("no golden command " + name);
}

// In command mode the Bluetooth module takes text lines and answers in text.
struct BluetoothVector {
    const char* name;
    Wire line;
    std::string reply_holds;  // empty: no reply
};
inline const std::vector<BluetoothVector> kBluetoothLines = {
    {"settings", {'O', '\n'}, "TX Power="},
    {"set power", {'S', 'Y', ',', '0', '0', '1', '0', '\n'}, "AOK"},
    {"leave", {'-', '-', '-', '\n'}, ""},
};

}  // namespace halvik::golden
