/*
 * Finds which serial device names can really be used. A platform's candidate names come from a
 * directory scan or a fixed list, then each is opened and closed on trial, and the survivors are
 * printed and returned in candidate order. The search calls this through a PortLister, which
 * repeats the whole trial at every call.
 */
#include "target_link/serial_ports.h"

#include <algorithm>
#include <system_error>

#include "core/console.h"

namespace halvik {

bool is_linux_tty_name(const std::string& file_name) {
    // The length check guards the read of file_name[3]: "ttyS0" matches, while "tty" is too short
    // and "tty1" has no letter.
    if (file_name.size() < 4 || file_name.compare(0, 3, "tty") != 0) {
        return false;
    }
    const char c = file_name[3];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_macos_tty_name(const std::string& file_name) {
    return file_name.size() >= 4 && file_name.compare(0, 4, "tty.") == 0;
}

std::vector<std::string> devices_in(const std::filesystem::path& dir,
                                    const std::function<bool(const std::string&)>& matches) {
    std::vector<std::string> names;
    // With an error code nothing is thrown: a directory that cannot be read gives an empty list,
    // and an error midway keeps the names found so far.
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string file_name = it->path().filename().string();
        if (matches(file_name)) {
            names.push_back((dir / file_name).string());
        }
    }
    // Directory order is unspecified. The sort compares characters, so "ttyS10" comes before
    // "ttyS2".
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> serial_ports(SerialPortFactory& factory, Clock& clock,
                                      const std::vector<std::string>& candidates) {
    PortSettings defaults;
    defaults.library_defaults = true;
    std::vector<std::string> result;
    for (const auto& name : candidates) {
        try {
            // Only SerialError drops a name; other exceptions end the listing. The name is added
            // last, so a port that fails to close is dropped too.
            auto port = factory.open(name, defaults);
            clock.pause(1);
            port->close();
            clock.pause(1);
            result.push_back(name);
        } catch (const SerialError&) {
            // Not a port this user can open: not a candidate.
        }
    }
    std::string listed = "Serial ports:";
    for (const auto& name : result) {
        listed += " " + name;
    }
    console::line(listed);
    return result;
}

std::vector<std::string> serial_ports(SerialPortFactory& factory, Clock& clock) {
    return serial_ports(factory, clock, candidate_port_names());
}

PortLister system_port_lister(SerialPortFactory& factory, Clock& clock) {
    return [&factory, &clock] { return serial_ports(factory, clock); };
}

}  // namespace halvik
