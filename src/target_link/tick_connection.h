#pragma once
// The connection procedure of port discovery, bound to the station's target link.

#include "target_link/target_link.h"
#include "target_link/tick_hooks.h"

namespace halvik {

class LinkConnectionProcedure : public ConnectionProcedure {
  public:
    explicit LinkConnectionProcedure(TargetLink& link) : link_(link) {}
    void open_serial() override;
    void try_open_serial() override;

  private:
    TargetLink& link_;
};

}  // namespace halvik
