/*
 * Forwards the tick's connection calls to the free functions of port discovery.
 */
#include "target_link/tick_connection.h"

#include "target_link/port_discovery.h"

namespace halvik {

void LinkConnectionProcedure::open_serial() {
    // The qualifier is needed because the member's name hides the free function.
    halvik::open_serial(link_);
}
void LinkConnectionProcedure::try_open_serial() {
    halvik::try_open_serial(link_);
}

}  // namespace halvik
