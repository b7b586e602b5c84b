/*
 * Drives the link over real loopback sockets: a test master connects to the command port and
 * writes text, and the tests watch the command slot, the console and the replies sent back to the
 * master. The slot changes on the listener's side, so it is polled rather than read once after
 * sending. Settings changed by a message wait in the UI queue until ui.drain() runs on the test
 * thread. start() has to come before anything is sent, and settings edited later take effect
 * through apply_settings().
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "range_link/listener_station.h"
#include "range_link/range_fakes.h"
#include "range_link/range_link.h"
#include "range_link/stuck_master.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

using namespace std::chrono_literals;

class Listener : public testing::ListenerStation {};

TEST_F(Listener, command_sets_the_slot_and_the_peer_becomes_the_master) {
    start();
    EXPECT_TRUE(testing::eventually([&] { return mw->listener_running.load(); }));
    // Guards the last check: since the configured address is a different one, loopback can only
    // get into the settings through the connection made below.
    ASSERT_NE(mw->settings.master_ip_address, "127.0.0.1");

    // Outside a remote match any host may take the master's place.
    mw->status = AppStatus::PRACTISE;
    ASSERT_TRUE(master.send("3\nstart match\nmessage end"));
    EXPECT_TRUE(slot_becomes(ListenerCommand::START_MATCH));

    // The status reply went to the peer's address, not to the configured one.
    ASSERT_TRUE(master.wait_for_count(1));
    EXPECT_EQ(master.messages()[0].text, "3\nstatus\npractise\nmessage end");
    // Runs the work the listener posted, so the address is read after the settings were updated on
    // this thread.
    ui.drain();
    EXPECT_EQ(mw->settings.master_ip_address, "127.0.0.1");
}

TEST_F(Listener, message_is_handled_at_message_end_or_when_the_master_closes) {
    start();
    // Closed by "message end" while the connection is still ended.
    auto ended = open_and_send("3\nhalt\nmessage end");
    // The slot must change before close() is called; that shows the text "message end" completes a
    // message on its own.
    EXPECT_TRUE(slot_becomes(ListenerCommand::HALT));
    ended.close();
    // The first reply is awaited before the next message goes out, so the count of 2 further down
    // belongs to "continue".
    ASSERT_TRUE(master.wait_for_count(1));

    // No "message end" at all: handled once the master closes.
    ASSERT_TRUE(master.send("3\ncontinue\n"));
    EXPECT_TRUE(slot_becomes(ListenerCommand::CONTINUE));
    ASSERT_TRUE(master.wait_for_count(2));

    // A line feed after "message end": the text does not end in it, so only the close counts.
    const std::string open_text = "3\nreset\nmessage end\n";
    // Sampled before sending because the wait below looks at growth. The text has 2 + 6 + 12 = 20
    // bytes, so a counter that grew by 20 shows that all of it was read. Without that, an
    // unchanged slot could just mean that the text had not arrived yet.
    const std::size_t read_before = link->open_message_bytes();
    auto connection = open_and_send(open_text);
    ASSERT_TRUE(testing::eventually(
        [&] { return link->open_message_bytes() >= read_before + open_text.size(); }));
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::CONTINUE);
    connection.close();
    EXPECT_TRUE(slot_becomes(ListenerCommand::RESET));
}

TEST_F(Listener, a_peer_that_never_finishes_loses_its_message_not_the_listener) {
    LinkTiming timing;
    timing.receive_limit_s = 0.3;
    start(timing);
    // The connection has to stay open to the end of the test: a close would complete the message,
    // as it does for "continue" above, and HALT would reach the slot.
    auto connection = open_and_send("3\nhalt\n");
    EXPECT_TRUE(testing::eventually([&] { return console.contains("not complete"); }));
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::NOTHING);

    // A second connection shows that the listener still serves others while the unfinished peer
    // remains connected.
    ASSERT_TRUE(master.send("3\nstart sighters\nmessage end"));
    EXPECT_TRUE(slot_becomes(ListenerCommand::START_SIGHTERS));
    connection.close();
}

TEST_F(Listener, an_oversized_message_is_dropped) {
    start();
    // 7 bytes of head plus 70 * 1024 = 71680 make 71687, above the limit of 65536.
    auto connection = open_and_send("3\nhalt\n" + std::string(70 * 1024, 'x'));
    EXPECT_TRUE(testing::eventually([&] { return console.contains("longer than 65536"); }));
    // A close normally completes an open message. Here the text has already been dropped, so the
    // valid "halt" at its start must not take effect.
    connection.close();
    EXPECT_EQ(mw->listener_command.load(), ListenerCommand::NOTHING);

    ASSERT_TRUE(master.send("3\nstop match\nmessage end"));
    EXPECT_TRUE(slot_becomes(ListenerCommand::STOP_MATCH));
}

TEST_F(Listener, a_character_split_between_two_chunks_survives) {
    start();
    // The head is 7 bytes long, so 1016 letters follow it and fill bytes 0 to 1022. C3 is then
    // byte 1023, the last of the first chunk, and B6 is byte 1024, the first of the next. Decoding
    // each chunk separately would damage the name.
    const std::string head = "3\ninit\n";
    // "ö" (C3 B6) straddles the 1024-byte chunk boundary.
    const std::string name = std::string(1023 - head.size(), 'a') + "\xC3\xB6" + "rg";
    ASSERT_TRUE(master.send(head + name + "\nClub\nairrifle\nM\nON\n60\nmessage end"));
    // Every poll drains the queue, because START_IP_MATCH is set by the posted task that stores
    // the init data; waiting on the slot alone would time out.
    ASSERT_TRUE(testing::eventually([&] {
        ui.drain();
        return mw->listener_command.load() == ListenerCommand::START_IP_MATCH;
    }));
    EXPECT_EQ(mw->settings.shooter_name, name);
}

TEST_F(Listener, invalid_utf8_is_replaced_not_fatal) {
    start();
    ASSERT_TRUE(master.send("3\ninit\nBad\xFF\xFEname\nClub\nairpistol\nM\nON\n10\nmessage end"));
    ASSERT_TRUE(testing::eventually([&] {
        ui.drain();
        return mw->listener_command.load() == ListenerCommand::START_IP_MATCH;
    }));
    // Each of the two invalid bytes becomes one U+FFFD (EF BF BD), and the letters on both sides
    // stay.
    EXPECT_EQ(mw->settings.shooter_name, "Bad\xEF\xBF\xBD\xEF\xBF\xBDname");
}

TEST_F(Listener, switching_remote_control_off_stops_at_once_and_on_restarts) {
    start();  // the accept time-out is the real 10 s
    ASSERT_TRUE(testing::eventually([&] { return mw->listener_running.load(); }));
    mw->settings.allow_ip = false;
    link->apply_settings(mw->settings);
    // The limit of 2 s is well below the 10 s accept time-out, so it is met only if the stop
    // interrupts the waiting accept.
    EXPECT_TRUE(testing::eventually([&] { return !mw->listener_running.load(); }, 2000ms));
    EXPECT_FALSE(
        testing::TestRangeMaster::open_connection(port_in()).is_open());  // nobody listens any more

    mw->settings.allow_ip = true;
    link->apply_settings(mw->settings);
    ASSERT_TRUE(master.send("3\nblink\nmessage end"));
    EXPECT_TRUE(slot_becomes(ListenerCommand::BLINK));
    // The flag is read once after this, without polling, so stop() must have ended the listener by
    // the time it returns.
    link->stop();
    EXPECT_FALSE(mw->listener_running.load());
}

TEST_F(Listener, a_busy_command_port_is_retried_until_it_is_free) {
    const int port = testing::TestRangeMaster::free_tcp_port();
    const int occupant = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // With this socket holding the port, the link's own bind to it fails.
    ASSERT_EQ(::bind(occupant, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(occupant, 1);

    start();
    mw->settings.port_in = port;
    // The listener started on another port; stopping and applying the settings again makes it bind
    // to the occupied one.
    link->stop();
    link->apply_settings(mw->settings);
    EXPECT_TRUE(testing::eventually([&] { return console.contains("bind to port"); }));
    ::close(occupant);
    // Connecting fails until a later bind by the listener succeeds. The first attempt that opens
    // ends the poll, and it has carried the command with it.
    ASSERT_TRUE(testing::eventually([&] {
        const auto connection = testing::TestRangeMaster::open_connection(port);
        connection.send("3\ndebug\nmessage end");
        return connection.is_open();
    }));
    EXPECT_TRUE(slot_becomes(ListenerCommand::DEBUG));
}

TEST_F(Listener, a_busy_discovery_port_ends_discovery_but_not_commands) {
    // The port is taken for UDP only, so the TCP command port is unaffected.
    const int port = testing::TestRangeMaster::free_tcp_port(SOCK_DGRAM);
    const int occupant = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::bind(occupant, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    start();
    link->stop();
    mw->settings.broadcast_port = port;
    link->apply_settings(mw->settings);
    // The port number is part of the expected text, which ties the message to the discovery socket
    // and not to the command port.
    EXPECT_TRUE(testing::eventually(
        [&] { return console.contains("bind to port " + std::to_string(port)); }));
    ASSERT_TRUE(master.send("3\nack\nmessage end"));
    EXPECT_TRUE(slot_becomes(ListenerCommand::ACK));
    ::close(occupant);
}

TEST_F(Listener, any_datagram_makes_its_sender_the_master_and_gets_a_call_in) {
    start();
    // The discovery socket may not be bound yet: repeat until the master hears the call-in.
    ASSERT_TRUE(testing::eventually([&] {
        master.send_discovery("hello from the range\x1b[2J");
        return master.wait_for_count(1, 50ms);
    }));
    // Several datagrams may have been answered by now, so only the first reply is compared.
    EXPECT_EQ(master.messages()[0].text, "3\ncall in\nmessage end");
    // Printed, but an escape sequence cannot reach the console.
    EXPECT_TRUE(console.contains("hello from the range\xEF\xBF\xBD[2J"));
    EXPECT_FALSE(console.contains("\x1b"));
    ui.drain();
    EXPECT_EQ(mw->settings.master_ip_address, "127.0.0.1");
}

}  // namespace
}  // namespace halvik

namespace halvik {
namespace {

TEST_F(Listener, stopping_interrupts_a_reply_that_cannot_connect) {
    testing::StuckMaster stuck;
    // Counted before the link knows the master: naming it may already start a call-in.
    const int connections_before = stuck.connections_to_it();
    start();
    // The changed port goes into a copy handed to the link; the window's own settings keep the
    // test master's port.
    Settings_data settings = mw->settings;
    settings.port_out = stuck.port;
    link->apply_settings(settings);
    link->set_master_address("127.0.0.1");

    std::atomic<bool> handled{false};
    // The ping's call-in blocks handle_message while it connects, so it runs on its own thread and
    // leaves this one free to call stop().
    std::thread handler([&] {
        handle_message(*link, "3\nping\nmessage end");
        handled = true;
    });
    // The call-in's connection exists: the station has begun to connect.
    EXPECT_TRUE(
        testing::eventually([&] { return stuck.connections_to_it() > connections_before; }));
    EXPECT_FALSE(handled.load());  // the call-in is still connecting
    link->stop();
    // The pending connect must be broken off by stop(), which lets handle_message return within 3
    // s.
    EXPECT_TRUE(testing::eventually([&] { return handled.load(); }, 3000ms));
    handler.join();
    EXPECT_TRUE(console.contains("stopped"));
}

}  // namespace
}  // namespace halvik
