#pragma once
// The national faces: Danish M-96 and M-84, NSRA 25 and 50 yards, NRA and B-2. Each
// class hands its table to the engine.

#include "faces/face_engine.h"

namespace halvik {

class DAN_M96 : public TableFace {
  public:
    DAN_M96();
};

class DAN_M84 : public TableFace {
  public:
    DAN_M84();
};

class NSRA_25_yard : public TableFace {
  public:
    NSRA_25_yard();
};

class NSRA_50_yard : public TableFace {
  public:
    NSRA_50_yard();
};

class NRA_A_23 : public TableFace {
  public:
    NRA_A_23();
};

class NRA_A_17 : public TableFace {
  public:
    NRA_A_17();
};

class NRA_B_2 : public TableFace {
  public:
    NRA_B_2();
};

}  // namespace halvik
