#include "SwitchTap.h"

#include <algorithm>

void SwitchTap::Add(SwitchListener& listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(&listener);
}

void SwitchTap::Remove(SwitchListener& listener) {
  // Delivery holds the same lock, so none is under way once it is taken.
  std::lock_guard lock(mutex_);
  std::erase(listeners_, &listener);
}

void SwitchTap::Deliver(CorvalaHandle board, std::int32_t switchNumber, std::int32_t direction) {
  std::lock_guard lock(mutex_);
  for (SwitchListener* listener : listeners_) listener->SwitchEvent(board, switchNumber, direction);
}
