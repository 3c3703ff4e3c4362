// Switch events: the queue and the library's own delivery thread, which calls each board's
// callback with the lock released, one event at a time, in queue order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "SimCore.h"

namespace corvala::sim {

// Starts the delivery thread for a new run. A thread left over from a close made inside a
// callback is joined first; returns false (nothing started) when called on that very thread.
bool StartDelivery(Simulator& sim, SimLock& lock);

// Drops every queued event and ends the run. Joins the thread (releasing the lock meanwhile),
// except on the delivery thread itself, which ends once its callback returns.
void StopDelivery(Simulator& sim, SimLock& lock);

// After a board's callback was cleared: waits until no delivery to any board for which
// affected(index) holds is in flight. Returns at once on the delivery thread.
template <class Affected>
void WaitForDeliveryEnd(Simulator& sim, SimLock& lock, Affected affected) {
  if (OnDeliveryThread(sim)) return;
  sim.settled.wait(lock, [&] { return !sim.inFlight || !affected(*sim.inFlight); });
}

// When the moves still queued end, after some were dropped.
void RescheduleMoves(Simulator& sim);

// Drops the queued events of every board for which affected(index) holds. A delivery thread
// waiting for a dropped move's next event is woken to go on with what is left.
template <class Affected>
void DropQueuedEvents(Simulator& sim, Affected affected) {
  std::erase_if(sim.queue, [&](const QueuedEvents& events) { return affected(events.board); });
  RescheduleMoves(sim);
  sim.work.notify_all();
  if (sim.queue.empty()) sim.settled.notify_all();
}

// Queues one event or a burst of count for the board at index; checks open, plugged, the
// switch range and the direction. Events of a board with no callback enabled are dropped at
// once. Returns 0 or a CORVALA_SIM_ERR_* code. The caller then releases the lock through
// DeliverQueued, which wakes the delivery thread.
CorvalaResult QueueSwitch(Simulator& sim, std::size_t board, int32_t switchNumber,
                          int32_t direction);
CorvalaResult QueueBurst(Simulator& sim, std::size_t board, uint64_t count);
// Queues a control's move of the board at index, which the caller checked with
// CheckEventSource: it starts now, or when the moves queued before it end if later, and its
// events are delivered as they fall due, without holding the lock meanwhile. Nothing is
// queued for a board with no callback enabled.
void QueueMove(Simulator& sim, std::size_t board, std::unique_ptr<ControlEvents> move);

// Whether the board at index can be the source of switch events now: library open, board
// known and plugged, with switches. Returns 0 or a CORVALA_SIM_ERR_* code.
CorvalaResult CheckEventSource(const Simulator& sim, std::size_t board);

// Releases the lock, then wakes the delivery thread if events were queued under it.
void DeliverQueued(Simulator& sim, SimLock& lock);

// Waits until the queue is empty and nothing is in flight (at once on the delivery thread).
void WaitUntilIdle(Simulator& sim, SimLock& lock);

}  // namespace corvala::sim
