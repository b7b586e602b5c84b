#pragma once
// Presses one key on a program that runs on Qt's VNC platform: a minimal RFB client (protocol
// 3.3 or 3.8, no security) that connects, shakes hands and sends the key down and up. Used to
// answer a station's question on start, which an offscreen station could not be given.

#include <string>

namespace halvik::testing {

inline constexpr unsigned kKeyReturn = 0xFF0D;  // the X keysym

// True when the handshake passed and the key went out. Runs on the calling thread, in its
// network namespace.
bool press_vnc_key(const std::string& address, int port, unsigned keysym);

// The same from inside a network namespace (/var/run/netns/NAME), on a thread of its own.
bool press_vnc_key_in(const std::string& network_namespace, const std::string& address, int port,
                      unsigned keysym);

}  // namespace halvik::testing
