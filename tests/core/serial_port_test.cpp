/*
 * Two threads send whole commands through one port, and the recorded bytes must still split into
 * unbroken commands. The fake port's write gives way to other threads after each byte, so only
 * send can keep a command together. Once both senders are done, the main thread walks the record
 * and recognises each command by its first byte.
 */
#include "core/serial_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace halvik {
namespace {

// A port whose device takes one byte at a time, so two unguarded writers would interleave.
class BytewisePort : public SerialPort {
  public:
    std::string name() const override { return "bytewise"; }
    bool is_open() const override { return true; }
    std::size_t bytes_waiting() override { return 0; }
    Bytes read(std::size_t) override { return {}; }
    void write(const Bytes& bytes) override {
        for (auto b : bytes) {
            {
                // The lock covers a single byte, which protects the vector but lets another writer
                // in between. Held over the whole loop, it would hide the interleaving this test
                // looks for.
                std::lock_guard lock(mutex_);
                line_.push_back(b);
            }
            std::this_thread::yield();
        }
    }
    void reset_input_buffer() override {}
    void reset_output_buffer() override {}
    void close() override {}

    Bytes line() {
        std::lock_guard lock(mutex_);
        return line_;
    }

  private:
    std::mutex mutex_;
    Bytes line_;
};

TEST(SerialPortSend, commands_from_two_threads_never_interleave) {
    BytewisePort port;
    const Bytes light = {'b', 120};
    const Bytes upload(30, 'w');
    constexpr int kRounds = 200;
    std::thread listener([&] {
        for (int i = 0; i < kRounds; ++i) port.send(light);
    });
    for (int i = 0; i < kRounds; ++i) port.send(upload);
    listener.join();

    const Bytes line = port.line();
    // 200 rounds of 2 + 30 bytes make 6400.
    ASSERT_EQ(line.size(), kRounds * (light.size() + upload.size()));
    auto slice = [&](std::size_t at, std::size_t n) {
        // Clamping the end makes a command cut short at the tail compare unequal instead of
        // reading past the vector.
        return Bytes(line.begin() + static_cast<std::ptrdiff_t>(at),
                     line.begin() + static_cast<std::ptrdiff_t>(std::min(at + n, line.size())));
    };
    int lights = 0;
    int uploads = 0;
    for (std::size_t at = 0; at < line.size();) {
        if (line[at] == 'b') {
            ASSERT_EQ(slice(at, light.size()), light) << "at " << at;
            at += light.size();
            ++lights;
        } else {
            ASSERT_EQ(slice(at, upload.size()), upload) << "at " << at;
            at += upload.size();
            ++uploads;
        }
    }
    EXPECT_EQ(lights, kRounds);
    EXPECT_EQ(uploads, kRounds);
}

}  // namespace
}  // namespace halvik
