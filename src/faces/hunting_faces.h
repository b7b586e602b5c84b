#pragma once
// The 50 m and 100 m hunting rifle faces: one raster, which at the two scales stands for rings
// twice as large at 100 m. Each class hands its table to the engine.

#include "faces/face_engine.h"

namespace halvik {

class hunting_rifle_50m : public TableFace {
  public:
    hunting_rifle_50m();
};

class hunting_rifle_100m : public TableFace {
  public:
    hunting_rifle_100m();
};

}  // namespace halvik
