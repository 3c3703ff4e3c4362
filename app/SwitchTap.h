// Switch events as the device library delivers them, for whoever wants them beside the event
// log (a board check-out): the log's lines are made and shown exactly as without it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "CorvalaAPI.h"

// Told of every switch event the library delivers, on the library's thread. Must return
// quickly, allocate nothing and never call back into the tap.
class SwitchListener {
 public:
  virtual ~SwitchListener() = default;
  virtual void SwitchEvent(CorvalaHandle board, std::int32_t switchNumber,
                           std::int32_t direction) = 0;
};

// The listeners of one form. Every member may run on any thread.
class SwitchTap {
 public:
  // listener must stay alive until Remove has returned.
  void Add(SwitchListener& listener);
  // After this returns the listener is never called again, also not by a delivery that was
  // under way.
  void Remove(SwitchListener& listener);
  // One event to every listener, in the order they were added.
  void Deliver(CorvalaHandle board, std::int32_t switchNumber, std::int32_t direction);

 private:
  std::mutex mutex_;
  std::vector<SwitchListener*> listeners_;
};
