#pragma once
// The 10 m faces and the small air-rifle faces: each class hands its table to the engine.

#include "faces/face_engine.h"

namespace halvik {

class air_rifle_target : public TableFace {
  public:
    air_rifle_target();
};

class air_pistol_target : public TableFace {
  public:
    air_pistol_target();
};

// 10 m running target.
class moving_target_10m : public TableFace {
  public:
    moving_target_10m();
};

// The air-rifle face of the "ILMALUODIKKO" discipline.
class ilmaluodikko_target : public TableFace {
  public:
    ilmaluodikko_target();
};

// Listed in practice as "SSZ 8x5,5".
class slovak_junior : public TableFace {
  public:
    slovak_junior();
};

}  // namespace halvik
