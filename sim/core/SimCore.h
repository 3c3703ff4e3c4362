// The library's one state: the rack, its output state, injected failures, the journal and the
// switch-event queue, all behind one mutex. Every export goes through here.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "ControlEvents.h"
#include "CorvalaSim.h"
#include "SimRack.h"

namespace corvala::sim {

class SimListener;

// The library's lock, taken by every export: on the LED speed test's path, a thousand times a
// tick. On Windows a slim reader/writer lock, which hands over to a waiting thread without the
// kernel event a contended std::mutex of the -posix runtime (winpthreads) goes through; its
// conditions are then condition_variable_any.
#if defined(_WIN32)
class SimMutex {
 public:
  SimMutex() = default;
  SimMutex(const SimMutex&) = delete;
  SimMutex& operator=(const SimMutex&) = delete;
  void lock() {
    // Held for a few hundred nanoseconds at a time: a short spin takes it without a wait in
    // the kernel, and spares its holder the wake-up on release.
    for (int i = 0; i < kSpins; ++i) {
      if (TryAcquireSRWLockExclusive(&lock_) != 0) return;
      YieldProcessor();
    }
    AcquireSRWLockExclusive(&lock_);
  }
  bool try_lock() { return TryAcquireSRWLockExclusive(&lock_) != 0; }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  static constexpr int kSpins = 4000;
  SRWLOCK lock_ = SRWLOCK_INIT;
};
using SimCondition = std::condition_variable_any;
#else
using SimMutex = std::mutex;
using SimCondition = std::condition_variable;
#endif

using SimLock = std::unique_lock<SimMutex>;

using SimClock = std::chrono::steady_clock;

// A run of switch events of one board: one event, a burst expanded on delivery, or a
// control's move, each of its events delivered when due.
struct QueuedEvents {
  std::size_t board = 0;
  int32_t switchNumber = 0;  // a single event's switch
  int32_t direction = 0;     // a single event's direction
  bool burst = false;
  uint64_t count = 1;  // events left
  uint64_t next = 0;   // index of the burst's next event
  // A move: head, the next of its events, is due at start + head.atNanos; the move ends at end.
  std::unique_ptr<ControlEvents> move;
  TimedSwitchEvent head;
  SimClock::time_point start;
  SimClock::time_point end;
};

struct InjectedFailure {
  CorvalaResult next = 0;
  CorvalaResult always = 0;
};

struct Simulator {
  SimMutex mutex;

  // The rack as defined, and the boards built from it (same order).
  std::vector<BoardConfig> rackConfig;
  bool rackDefinedByControl = false;
  std::vector<Board> rack;
  std::unordered_map<CorvalaHandle, std::vector<std::size_t>> boardsByHandle;
  std::chrono::steady_clock::time_point analogEpoch;
  bool open = false;

  std::array<InjectedFailure, CORVALA_SIM_OP_COUNT> failures{};
  std::deque<CorvalaSimCall> journal;
  bool journaling = true;
  std::atomic<uint64_t> version{0};
  // Change stamps for the panel endpoint: stamps counts changes, rackChanged is the stamp of
  // the last change to every board, generation counts the racks built.
  uint64_t stamps = 0;
  uint64_t rackChanged = 0;
  uint64_t generation = 0;
  std::atomic<SimListener*> listener{nullptr};
  // CorvalaSim_SetPanelPatience's milliseconds; 0 leaves the endpoint's own.
  std::atomic<uint32_t> panelPatience{0};

  // Switch delivery: the thread waits on work; callers waiting for an in-flight delivery or
  // for an empty queue wait on settled.
  std::deque<QueuedEvents> queue;
  SimCondition work;
  SimCondition settled;
  std::thread deliveryThread;
  std::thread::id deliveryThreadId;
  uint64_t deliveryRun = 0;  // a thread serves only the run it was started for
  std::optional<std::size_t> inFlight;
  // Events were queued since the delivery thread was last woken: the waker wakes it once the
  // lock is released (DeliverQueued), so the wake-up never holds the lock.
  bool deliveryOwed = false;
  // When the last queued move ends: the next one starts then at the earliest.
  SimClock::time_point movesEnd;
};

// The library's state, alive for the whole process (never destroyed, so a delivery thread
// that outlives static destruction still finds it).
Simulator& Sim();

// Builds rack and boardsByHandle from rackConfig; outputs dark, analog sweeps restarted.
void RebuildRack(Simulator& sim);

// Counts a change of state of every board; the caller tells the listener after unlocking.
void MarkChanged(Simulator& sim);
// Counts a change of the state of these boards only.
void MarkBoardChanged(Simulator& sim, Board& board);
// Stamps a board as changed without counting a change of state version.
void StampBoard(Simulator& sim, Board& board);

// The analog value the board reads now.
int32_t AnalogNow(const Simulator& sim, const Board& board);

// The journal keeps at most this many calls.
inline constexpr std::size_t kJournalLimit = 1000000;

void Record(Simulator& sim, const CorvalaSimCall& call);

// The injected result for op, consuming a FailNext; 0 when none.
CorvalaResult TakeFailure(Simulator& sim, CorvalaSimOp op);

// The boards bound under handle, checked in the documented order (known, bound, plugged).
// On success fills indices (pointing into sim.boardsByHandle) and returns 0.
CorvalaResult ResolveHandle(const Simulator& sim, CorvalaHandle handle,
                            const std::vector<std::size_t>** indices);

// True on the library's delivery thread, i.e. inside a switch callback.
bool OnDeliveryThread(const Simulator& sim);

// Takes the library down (Corvala_CloseControllers_std, CorvalaSim_Reset): unbinds every board
// (enables and callbacks off), marks the library closed and stops the delivery thread; outputs
// keep their state. No callback starts after this returns.
void CloseLibrary(Simulator& sim, SimLock& lock);

// Decides at every open, under the library's lock, which rack the library opens on. Gets the
// rack the library holds (the default one, or CorvalaSim_DefineRack's when definedByControl);
// may replace it and then sets replaced, so the boards are rebuilt dark and blank. Returns 0,
// or a CORVALA_SIM_ERR_* code that the open then returns, keeping the library closed.
using RackChooser = int32_t (*)(std::vector<BoardConfig>& rack, bool definedByControl,
                                bool& replaced);

// Corvala_OpenControllers_std, opening on the rack choose gives.
CorvalaResult OpenControllers(RackChooser choose);

}  // namespace corvala::sim
