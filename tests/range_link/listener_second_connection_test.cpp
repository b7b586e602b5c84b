// The command listener holds one connection at a time. A master that connects while a message
// is still being read must be refused, so that it knows to try again, rather than be queued
// behind the listening socket and dropped silently when that socket closes.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "range_link/range_fakes.h"
#include "range_link/range_link.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

TEST(ListenerSecondConnection, is_refused_while_a_message_is_read_and_accepted_afterwards) {
    testing::ThreadSafeConsole console;
    testing::TempDataDir dir;
    testing::TestMaster master;
    testing::QueuePoster ui;
    Settings_data settings(dir.data_dir());
    settings.lane = 3;
    settings.allow_ip = true;
    settings.port_in = testing::free_tcp_port();
    settings.port_out = master.port();
    settings.broadcast_port = testing::free_tcp_port(SOCK_DGRAM);
    MainWindow mw(std::move(settings));
    RangeLink link(mw, ui, nullptr);
    link.set_waiter([](double) { return true; });
    link.apply_settings(mw.settings);
    const int port = mw.settings.port_in;

    // The first master keeps its message open: the listener is inside its receive loop.
    int first = -1;
    ASSERT_TRUE(testing::eventually([&] { return (first = testing::connect_to(port)) >= 0; }));
    testing::send_all(first, "3\nhalt\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const int second = testing::connect_to(port);
    EXPECT_LT(second, 0) << "a second connection was taken while the first is being read";
    if (second >= 0) ::close(second);

    ::close(first);  // handled at the close
    EXPECT_TRUE(
        testing::eventually([&] { return mw.listener_command.load() == ListenerCommand::HALT; }));
    ASSERT_TRUE(testing::send_command(port, "3\ncontinue\nmessage end"));
    EXPECT_TRUE(testing::eventually(
        [&] { return mw.listener_command.load() == ListenerCommand::CONTINUE; }));
    link.stop();
}

}  // namespace
}  // namespace halvik
