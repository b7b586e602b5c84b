// The command listener serves several connections at once. A master that connects while
// another message is still being read is taken at once and its message carried out without
// waiting for the first; each message reaches the pending-command slot when it is complete.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "range_link/range_fakes.h"
#include "range_link/range_link.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

TEST(ListenerSecondConnection, is_served_while_a_message_is_read_and_both_apply_as_they_complete) {
    testing::ThreadSafeConsole console;
    testing::TempDataDir dir;
    testing::TestRangeMaster master;
    testing::QueuePoster ui;
    Settings_data settings(dir.data_dir());
    settings.lane = 3;
    settings.allow_ip = true;
    settings.port_in = master.port_in();
    settings.port_out = master.port_out();
    settings.broadcast_port = master.broadcast_port();
    MainWindow mw(std::move(settings));
    RangeLink link(mw, ui, nullptr);
    link.set_waiter([](double) { return true; });
    link.apply_settings(mw.settings);
    const int port = mw.settings.port_in;

    // The first master keeps its message open: the listener is inside its receive loop.
    testing::MasterConnection first;
    ASSERT_TRUE(testing::eventually([&] {
        first = testing::TestRangeMaster::open_connection(port);
        return first.is_open();
    }));
    const std::string open_text = "3\nhalt\n";
    first.send(open_text);
    ASSERT_TRUE(testing::eventually([&] { return link.open_message_bytes() >= open_text.size(); }));

    {
        const auto second = testing::TestRangeMaster::open_connection(port);
        ASSERT_TRUE(second.is_open())
            << "a second connection was refused while the first is being read";
        second.send("3\ncontinue\nmessage end");
    }
    EXPECT_TRUE(testing::eventually(
        [&] { return mw.listener_command.load() == ListenerCommand::CONTINUE; }));

    first.close();  // complete at the close, so it comes second
    EXPECT_TRUE(
        testing::eventually([&] { return mw.listener_command.load() == ListenerCommand::HALT; }));
    link.stop();
}

}  // namespace
}  // namespace halvik
