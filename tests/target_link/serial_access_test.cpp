// Whether joining the serial ports' group would let the user open a device: the case behind
// the main window's dialout advice.

#include <gtest/gtest.h>

#include "target_link/serial_access.h"

namespace halvik::testing {
namespace {

constexpr unsigned kDialout = 20;
constexpr unsigned kUser = 1000;

TEST(SerialAccess, group_would_grant_only_when_the_group_is_the_missing_key) {
    struct Case {
        const char* what;
        DeviceAccess device;
        UserAccess user;
        bool grants;
    };
    const UserAccess outsider{kUser, {kUser}};
    const Case cases[] = {
        {"a dialout device, the user outside the group", {0, kDialout, 0660}, outsider, true},
        {"the user already in the group", {0, kDialout, 0660}, {kUser, {kUser, kDialout}}, false},
        {"root opens anything", {0, kDialout, 0660}, {0, {0}}, false},
        {"a device of another group", {0, 5, 0660}, outsider, false},
        {"the group may not write either", {0, kDialout, 0640}, outsider, false},
        {"everyone may open it", {0, kDialout, 0666}, outsider, false},
        {"the user owns it", {kUser, kDialout, 0660}, outsider, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(group_would_grant(c.device, c.user, kDialout), c.grants) << c.what;
    }
}

}  // namespace
}  // namespace halvik::testing
