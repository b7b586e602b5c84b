#pragma once
// The 50 m small-bore faces: rifle, biathlon and bench rest.

#include "faces/face_engine.h"

namespace halvik {

class smallbore_rifle_target : public TableFace {
  public:
    smallbore_rifle_target();
};

// The 50 m rifle face with the two hit zones drawn over it.
class biathlon_target : public TableFace {
  public:
    biathlon_target();
};

class bench_rest_50m : public TableFace {
  public:
    bench_rest_50m();
};

}  // namespace halvik
