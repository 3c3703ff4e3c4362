#include "SwitchDelivery.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace corvala::sim {

namespace {

// The delivery thread runs this library's code, so the library must stay mapped while it
// may run, even when the console unloads it. On Linux the library is linked -z nodelete; on
// Windows it pins itself, once, the first time a thread starts.
void KeepLibraryLoaded() {
#if defined(_WIN32)
  static const bool pinned = [] {
    HMODULE self = nullptr;
    return GetModuleHandleExW(
               GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
               reinterpret_cast<LPCWSTR>(&KeepLibraryLoaded), &self) != 0;
  }();
  (void)pinned;
#endif
}

// Takes the next event of the queue's front entry.
void TakeEvent(Simulator& sim, std::size_t& board, int32_t& switchNumber, int32_t& direction) {
  QueuedEvents& front = sim.queue.front();
  board = front.board;
  if (front.move) {
    switchNumber = front.head.switchNumber;
    direction = front.head.direction;
    if (!front.move->Next(front.head)) sim.queue.pop_front();
    return;
  }
  if (front.burst) {
    const ChannelRange& range = sim.rack[board].switches;
    const uint64_t k = front.next++;
    switchNumber = static_cast<int32_t>(range.first + static_cast<int64_t>((k / 2) % range.Size()));
    direction = k % 2 == 0 ? CORVALA_SWITCH_PRESSED : CORVALA_SWITCH_RELEASED;
  } else {
    switchNumber = front.switchNumber;
    direction = front.direction;
  }
  if (--front.count == 0) sim.queue.pop_front();
}

int32_t Opposite(int32_t direction) {
  return direction == CORVALA_SWITCH_PRESSED ? CORVALA_SWITCH_RELEASED : CORVALA_SWITCH_PRESSED;
}

bool Deliverable(const Board& board) {
  return board.state.bound && !board.state.unplugged && board.state.callback != nullptr;
}

void DeliveryLoop(Simulator& sim, uint64_t run) {
  SimLock lock(sim.mutex);
  for (;;) {
    sim.work.wait(lock, [&] { return sim.deliveryRun != run || !sim.queue.empty(); });
    if (sim.deliveryRun != run) break;
    const QueuedEvents& front = sim.queue.front();
    const Board& target = sim.rack[front.board];
    if (!Deliverable(target)) {
      // A whole run of events for a board nobody listens to goes at once.
      sim.queue.pop_front();
      if (sim.queue.empty()) sim.settled.notify_all();
      continue;
    }
    if (front.move) {
      // A move's event waits for its time with the lock released; one already due (a late
      // wake-up) goes at once, so the move keeps its pace on average.
      const SimClock::time_point due = front.start + std::chrono::nanoseconds(front.head.atNanos);
      if (SimClock::now() < due) {
        const ControlEvents* waiting = front.move.get();
        sim.work.wait_until(lock, due, [&] {
          return sim.deliveryRun != run || sim.queue.empty() ||
                 sim.queue.front().move.get() != waiting;
        });
        continue;
      }
    }
    std::size_t board = 0;
    int32_t switchNumber = 0;
    int32_t direction = 0;
    TakeEvent(sim, board, switchNumber, direction);
    const CorvalaSwitchCallback callback = target.state.callback;
    const CorvalaHandle handle = target.config.handle;
    const SwitchFault fault = target.switchFaults[target.switches.Index(switchNumber)];
    if (fault == SwitchFault::Silent) {
      if (sim.queue.empty()) sim.settled.notify_all();
      continue;
    }
    // A chattering contact settles where it was going after bouncing back and forth.
    const int32_t bounces = fault == SwitchFault::Chattering ? target.config.chatterBounces : 0;
    sim.inFlight = board;
    lock.unlock();
    callback(handle, switchNumber, direction);
    for (int32_t i = 0; i < bounces; ++i) {
      callback(handle, switchNumber, Opposite(direction));
      callback(handle, switchNumber, direction);
    }
    lock.lock();
    sim.inFlight.reset();
    sim.settled.notify_all();
  }
}

// Joins a thread whose run has ended, with the lock released.
void JoinStopped(Simulator& sim, SimLock& lock) {
  std::thread stopped = std::move(sim.deliveryThread);
  lock.unlock();
  stopped.join();
  lock.lock();
  if (!sim.deliveryThread.joinable()) sim.deliveryThreadId = std::thread::id();
}

}  // namespace

CorvalaResult CheckEventSource(const Simulator& sim, std::size_t board) {
  if (!sim.open) return CORVALA_SIM_ERR_NOT_OPEN;
  if (board >= sim.rack.size()) return CORVALA_SIM_ERR_UNKNOWN_BOARD;
  if (sim.rack[board].state.unplugged) return CORVALA_SIM_ERR_UNPLUGGED;
  if (sim.rack[board].switches.Empty()) return CORVALA_SIM_ERR_NO_FEATURE;
  return API_RESULT_OK;
}

bool StartDelivery(Simulator& sim, SimLock& lock) {
  if (sim.deliveryThread.joinable()) {
    if (OnDeliveryThread(sim)) return false;
    JoinStopped(sim, lock);
  }
  KeepLibraryLoaded();
  const uint64_t run = ++sim.deliveryRun;
  sim.inFlight.reset();
  sim.deliveryThread = std::thread([&sim, run] { DeliveryLoop(sim, run); });
  sim.deliveryThreadId = sim.deliveryThread.get_id();
  return true;
}

void StopDelivery(Simulator& sim, SimLock& lock) {
  sim.queue.clear();
  sim.movesEnd = {};
  ++sim.deliveryRun;
  sim.work.notify_all();
  sim.settled.notify_all();
  if (sim.deliveryThread.joinable() && !OnDeliveryThread(sim)) JoinStopped(sim, lock);
}

CorvalaResult QueueSwitch(Simulator& sim, std::size_t board, int32_t switchNumber,
                          int32_t direction) {
  if (const CorvalaResult r = CheckEventSource(sim, board); r != API_RESULT_OK) return r;
  if (!sim.rack[board].switches.Contains(switchNumber)) return CORVALA_SIM_ERR_OUT_OF_RANGE;
  if (direction != CORVALA_SWITCH_PRESSED && direction != CORVALA_SWITCH_RELEASED) {
    return CORVALA_SIM_ERR_BAD_VALUE;
  }
  if (!Deliverable(sim.rack[board])) return API_RESULT_OK;
  QueuedEvents& event = sim.queue.emplace_back();
  event.board = board;
  event.switchNumber = switchNumber;
  event.direction = direction;
  sim.deliveryOwed = true;
  return API_RESULT_OK;
}

CorvalaResult QueueBurst(Simulator& sim, std::size_t board, uint64_t count) {
  if (const CorvalaResult r = CheckEventSource(sim, board); r != API_RESULT_OK) return r;
  if (count == 0 || !Deliverable(sim.rack[board])) return API_RESULT_OK;
  QueuedEvents& burst = sim.queue.emplace_back();
  burst.board = board;
  burst.burst = true;
  burst.count = count;
  sim.deliveryOwed = true;
  return API_RESULT_OK;
}

void QueueMove(Simulator& sim, std::size_t board, std::unique_ptr<ControlEvents> move) {
  if (!Deliverable(sim.rack[board])) return;
  QueuedEvents events;
  events.board = board;
  events.start = std::max(SimClock::now(), sim.movesEnd);
  events.end = events.start + std::chrono::nanoseconds(move->DurationNanos());
  sim.movesEnd = events.end;
  // A move all of whose events are lost still takes its time.
  if (!move->Next(events.head)) return;
  events.move = std::move(move);
  sim.queue.push_back(std::move(events));
  sim.deliveryOwed = true;
}

void RescheduleMoves(Simulator& sim) {
  sim.movesEnd = {};
  for (const QueuedEvents& events : sim.queue) {
    if (events.move) sim.movesEnd = std::max(sim.movesEnd, events.end);
  }
}

void DeliverQueued(Simulator& sim, SimLock& lock) {
  const bool wake = std::exchange(sim.deliveryOwed, false);
  lock.unlock();
  // A thread that waits meanwhile sees the queue under the lock first; one already waiting is
  // woken here.
  if (wake) sim.work.notify_one();
}

void WaitUntilIdle(Simulator& sim, SimLock& lock) {
  if (OnDeliveryThread(sim)) return;
  sim.settled.wait(lock, [&] { return !sim.open || (sim.queue.empty() && !sim.inFlight); });
}

}  // namespace corvala::sim
