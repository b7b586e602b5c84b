#pragma once
// The 25 m precision / 50 m pistol face and the 25 m rapid-fire face, each scored for 5.6 mm and
// for 9.65 mm, and the large test face of the "debug" discipline. Each class hands its table to
// the engine; the tables are sized from the face's scale.

#include "faces/face_engine.h"

namespace halvik {

// Precision face scored for 5.6 mm.
class smallbore_pistol_target_50m : public TableFace {
  public:
    smallbore_pistol_target_50m();
};

// Precision face scored for 9.65 mm.
class centerfire_pistol_target_25m : public TableFace {
  public:
    centerfire_pistol_target_25m();
};

// Rapid-fire face scored for 5.6 mm.
class rapid_fire_SP_target : public TableFace {
  public:
    rapid_fire_SP_target();
};

// Rapid-fire face scored for 9.65 mm.
class rapid_fire_CFP_target : public TableFace {
  public:
    rapid_fire_CFP_target();
};

// A large black disk scored like the 5.6 mm precision face.
class large_test_target : public TableFace {
  public:
    large_test_target();
};

}  // namespace halvik
