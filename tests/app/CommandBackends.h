// The two device libraries the command and LED-test cases run against: the recording fake,
// and the simulated library loaded as the console loads it. Both hold the same rack, and the
// simulator's journal is written out in the fake's call format, so one expected call list
// serves both.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "DeviceLibrary.h"
#include "FakeDevice.h"
#include "support/SimJournal.h"

namespace commands_test {

// Rack indices and handles of the boards every case works on.
enum RackBoard : int {
  kFullBoard = 0,    // "00A1B2": LEDs 0..63, digits 0..15, data lines 0..7, analog input
  kSwitchBoard = 1,  // "00C3D4": switches only, no analog input
  kDigitBoard = 2,   // "01E5F6": digits 1..8 only, analog input
  kLedBoard = 3,     // "0F0F0F": LEDs 1..32 only
  kSmallBoard = 4,   // "0A0B0C": LEDs 0..2 and digits 0..1
  kRackSize = 5,
};

inline constexpr CorvalaHandle kHandles[kRackSize] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005};

inline std::string H(int board) {
  return std::to_string(kHandles[board]);
}

struct RackEntry {
  const char* id;
  BOARDCAPS caps;
  bool analog;
};

inline BOARDCAPS Caps(int ledCount, int ledFirst, int ledLast, int digitCount, int digitFirst,
                      int digitLast, int lineCount = 0, int lineFirst = 0, int lineLast = 0) {
  BOARDCAPS caps{};
  caps.nLEDCount = ledCount;
  caps.nLEDFirst = ledFirst;
  caps.nLEDLast = ledLast;
  caps.n7SegmentCount = digitCount;
  caps.n7SegmentFirst = digitFirst;
  caps.n7SegmentLast = digitLast;
  caps.nDatalineCount = lineCount;
  caps.nDatalineFirst = lineFirst;
  caps.nDatalineLast = lineLast;
  return caps;
}

inline std::vector<RackEntry> Rack() {
  std::vector<RackEntry> rack = {
      {"00A1B2", Caps(64, 0, 63, 16, 0, 15, 8, 0, 7), true},
      {"00C3D4", Caps(0, 0, 0, 0, 0, 0), false},
      {"01E5F6", Caps(0, 0, 0, 8, 1, 8), true},
      {"0F0F0F", Caps(32, 1, 32, 0, 0, 0), false},
      {"0A0B0C", Caps(3, 0, 2, 2, 0, 1), false},
  };
  rack[kSwitchBoard].caps.nSwitchCount = 32;
  rack[kSwitchBoard].caps.nSwitchFirst = 1;
  rack[kSwitchBoard].caps.nSwitchLast = 32;
  for (RackEntry& entry : rack) {
    if (entry.analog) entry.caps.dwFeatures = CORVALA_FEATURE_ANALOG;
    // A type code and date as real boards report them (the window's detail view reads both).
    std::memcpy(entry.caps.szBoardType, "1A2B", 4);
    std::memcpy(entry.caps.szManufactureDate, "20240312", 8);
  }
  return rack;
}

inline BoardSinks RecordingSinks(std::vector<std::string>& log, std::vector<std::string>& errors) {
  return BoardSinks{
      [] {},
      [](const std::string&) {},
      [&log](const std::string& line) { log.push_back(line); },
      [&errors](const std::string& text) { errors.push_back(text); },
      {},
  };
}

// One device library with the rack loaded into the registry.
class Backend {
 public:
  virtual ~Backend() = default;
  // Makes the rack known to the library (before anything loads it).
  virtual void Prepare() = 0;
  // The table the console is to use: the fake's, or the one loaded from the simulator.
  virtual const DeviceTable& Table() = 0;
  // Output calls made since the last ClearCalls, in the fake's format.
  virtual std::vector<std::string> Calls() = 0;
  virtual void ClearCalls() = 0;
  virtual void Finish() = 0;

  // Prepare, then load the boards into the registry the way FormCreate does.
  void LoadRegistry() {
    Prepare();
    AttachRegistry(Table(), RecordingSinks(log, errors));
    LoadBoards();
    ASSERT_EQ(Registry().BoardIds.size(), static_cast<std::size_t>(kRackSize));
    ASSERT_TRUE(errors.empty()) << errors.front();
    ClearCalls();
  }
  // Unbinds and closes the way FormClose does, then empties the registry.
  void CloseRegistry() {
    const DeviceTable& table = Table();
    if (table.UnBind != nullptr) {
      for (CorvalaHandle h : Registry().BoardHandles) table.UnBind(h);
    }
    if (table.CloseControllers != nullptr) table.CloseControllers();
    ReleaseRegistry();
    Finish();
  }

  std::vector<std::string> log;
  std::vector<std::string> errors;
};

class FakeBackend : public Backend {
 public:
  void Prepare() override {
    fake_ = std::make_unique<FakeDevice>();
    const std::vector<RackEntry> rack = Rack();
    for (std::size_t i = 0; i < rack.size(); ++i) {
      FakeBoard board;
      board.id = rack[i].id;
      board.handle = kHandles[i];
      board.caps = rack[i].caps;
      fake_->boards.push_back(board);
    }
  }
  const DeviceTable& Table() override { return FakeDevice::Table(); }
  std::vector<std::string> Calls() override { return fake_->Calls(); }
  void ClearCalls() override { fake_->ClearCalls(); }
  void Finish() override { fake_.reset(); }
  FakeDevice& Fake() { return *fake_; }

 private:
  std::unique_ptr<FakeDevice> fake_;
};

inline std::string SimCallText(const CorvalaSimCall& call) {
  const std::string h = std::to_string(call.handle);
  const std::string a1 = std::to_string(call.arg1);
  const std::string a2 = std::to_string(call.arg2);
  switch (call.op) {
    case CORVALA_SIM_OP_LED_SET:
      return "LED_Set " + h + " " + a1 + " " + a2;
    case CORVALA_SIM_OP_7SEGMENT_DISPLAY:
      return "7Segment_Display " + h + " " + call.text + " " + a1;
    case CORVALA_SIM_OP_DATALINE_SET:
      return "Dataline_Set " + h + " " + a1 + " " + a2;
    case CORVALA_SIM_OP_BRIGHTNESS_SET:
      return "Brightness_Set " + h + " " + a1;
    case CORVALA_SIM_OP_ANALOG_GET_VALUE:
      return "Analog_GetValue " + h + " " + a1;
    case CORVALA_SIM_OP_OPEN_CONTROLLERS:
    case CORVALA_SIM_OP_GET_DEVICE_LIST:
    case CORVALA_SIM_OP_BIND:
    case CORVALA_SIM_OP_GET_BOARD_INFO:
    case CORVALA_SIM_OP_SWITCH_ENABLE_CALLBACK:
    case CORVALA_SIM_OP_LED_ENABLE:
    case CORVALA_SIM_OP_7SEGMENT_ENABLE:
    case CORVALA_SIM_OP_ANALOG_ENABLE:
    case CORVALA_SIM_OP_BRIGHTNESS_ENABLE:
    case CORVALA_SIM_OP_UNBIND:
    case CORVALA_SIM_OP_CLOSE_CONTROLLERS:
    case CORVALA_SIM_OP_COUNT:
      break;
  }
  return "op " + std::to_string(static_cast<int>(call.op)) + " " + h;
}

// Defines the rack in the simulator; the console side loads the library by its name.
inline void DefineSimRack() {
  CorvalaSim_Reset();
  const std::vector<RackEntry> rack = Rack();
  std::vector<CorvalaSimBoard> boards(rack.size());
  for (std::size_t i = 0; i < rack.size(); ++i) {
    boards[i].identifier = rack[i].id;
    boards[i].handle = kHandles[i];
    boards[i].caps = rack[i].caps;
    boards[i].analogValue = rack[i].analog ? 512 : 0;
  }
  ASSERT_EQ(CorvalaSim_DefineRack(boards.data(), boards.size()), 0);
}

class SimBackend : public Backend {
 public:
  void Prepare() override {
    DefineSimRack();
    ASSERT_TRUE(library_.Load()) << library_.Error();
  }
  const DeviceTable& Table() override { return library_.Table(); }
  std::vector<std::string> Calls() override {
    std::vector<std::string> lines;
    for (const CorvalaSimCall& call : SimJournal()) lines.push_back(SimCallText(call));
    return lines;
  }
  void ClearCalls() override { CorvalaSim_ClearJournal(); }
  void Finish() override {
    library_.Unload();
    CorvalaSim_Reset();
  }

 private:
  DeviceLibrary library_;
};

enum class BackendKind { kFake, kSim };

inline std::unique_ptr<Backend> MakeBackend(BackendKind kind) {
  if (kind == BackendKind::kFake) return std::make_unique<FakeBackend>();
  return std::make_unique<SimBackend>();
}

inline const char* BackendName(BackendKind kind) {
  return kind == BackendKind::kFake ? "Fake" : "Sim";
}

// Test names and failure messages show the backend by name.
inline void PrintTo(BackendKind kind, std::ostream* os) {
  *os << BackendName(kind);
}

}  // namespace commands_test
