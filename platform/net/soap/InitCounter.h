// The initialization counter of a proxy unit: registration runs once however often the unit is
// initialised; finalization only steps the counter back.
//
//   static soap::InitCounter WS_PamCard_init;
//   void WS_PamCard_initialization() {
//     if (!WS_PamCard_init.enter()) return;
//     ... Register* records ...
//   }
//   void WS_PamCard_finalization() { WS_PamCard_init.leave(); }
#pragma once

namespace soap {

class InitCounter {
public:
  // Decrements the counter; true only when it was 0 before, i.e. the first run.
  bool enter() { return count_-- == 0; }
  void leave() { ++count_; }
  int count() const { return count_; }

private:
  int count_ = 0;
};

}  // namespace soap
