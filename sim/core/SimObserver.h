// For code inside the library (the panel endpoint): a consistent copy of the whole rack, and
// a listener told of opens, closes and state changes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "SimRack.h"

namespace corvala::sim {

struct BoardSnapshot {
  BoardConfig config;
  ChannelRange leds;
  ChannelRange switches;
  ChannelRange digits;
  ChannelRange datalines;
  bool bound = false;
  bool unplugged = false;
  uint32_t enabled = 0;         // CORVALA_SIM_ENABLED_* bits
  std::vector<uint8_t> ledsOn;  // as the panel shows them: a dead LED is dark
  std::vector<char> digitCharacters;
  std::vector<uint8_t> decimalPoints;
  std::vector<uint8_t> datalinesOn;
  std::vector<uint8_t> switchesClosed;  // BoardState::switches
  std::vector<int32_t> controls;        // BoardState::controls: each control's position
  int32_t brightness = 0;
  int32_t analogValue = 0;  // what a read gives now
};

struct RackSnapshot {
  uint64_t version = 0;  // CorvalaSim_StateVersion() at the copy
  bool open = false;
  std::vector<BoardSnapshot> boards;
};

// Copies the rack and its state under the library's lock.
RackSnapshot SnapshotRack();

// Which boards changed since the endpoint last looked, so that it copies only those, one at
// a time, and never holds the library's lock for the whole rack.
struct RackChanges {
  uint64_t generation = 0;  // of the rack now; a new rack has a new one
  uint64_t stamp = 0;       // give it back as since to hear of later changes
  uint64_t version = 0;     // CorvalaSim_StateVersion()
  bool open = false;
  std::size_t boardCount = 0;
  std::vector<std::size_t> boards;  // rack indices; every board when the generation differs
};
RackChanges ChangedBoards(uint64_t generation, uint64_t since);

// Copies the board at index into copy (reusing its buffers) under the library's lock. False
// when the rack is no longer of that generation.
bool SnapshotBoard(uint64_t generation, std::size_t index, BoardSnapshot& copy);

// The analog value every board reads now (0 for a board without an analog input); empty
// when the rack is no longer of that generation.
std::vector<int32_t> AnalogValues(uint64_t generation);

// Switch events queued or being delivered (a burst counts once).
std::size_t QueuedSwitchEvents();

// How long a panel that stopped reading may stay, as CorvalaSim_SetPanelPatience set it;
// nothing when the endpoint's own holds.
std::optional<std::chrono::milliseconds> PanelPatience();

// Told from the thread that made the change, after the library's lock is released; must
// return quickly and may call into the library. Opened runs after a successful
// Corvala_OpenControllers_std, Closed after Corvala_CloseControllers_std (and
// CorvalaSim_Reset) took the library down.
class SimListener {
 public:
  virtual ~SimListener() = default;
  virtual void Opened() = 0;
  virtual void Closed() = 0;
  virtual void StateChanged(uint64_t version) = 0;
};

// One listener at a time; null removes it. The listener must outlive its registration.
void SetSimListener(SimListener* listener);

// A hand on a switch of the board at rack index: queues the event as CorvalaSim_PressSwitch
// does and, when that succeeds, leaves the switch closed (pressed) or open (released).
// Returns what CorvalaSim_PressSwitch would.
int MoveSwitch(std::size_t board, int32_t switchNumber, int32_t direction);

}  // namespace corvala::sim
