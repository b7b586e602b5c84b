#pragma once
// The 50 m running-target face and the face of the moose discipline. Each class hands its table
// to the engine; the tables are sized from the face's scale.

#include "faces/face_engine.h"

namespace halvik {

class moving_target_50m : public TableFace {
  public:
    moving_target_50m();
};

// The 50 m running target of the moose discipline: a plain ring face without an inner ten.
class moving_target_50m_moose : public TableFace {
  public:
    moving_target_50m_moose();
};

}  // namespace halvik
