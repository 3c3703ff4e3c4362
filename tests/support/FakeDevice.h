// A recording fake of the device library for tests: a DeviceTable whose operations record
// every call, in order, as text, and answer from a scripted set of boards and results.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CorvalaAPI.h"
#include "DeviceLibrary.h"
#include "SupportCaps.h"

struct FakeBoard {
  std::string id;
  CorvalaHandle handle = 0;
  BOARDCAPS caps{};
  bool bindFails = false;  // Bind returns 1 and leaves the handle untouched
  bool infoFails = false;  // GetBoardInfo returns 1 and leaves the record untouched
};

// Calls are recorded as one line each, e.g. "Bind 00A1B2", "LED_Set 7 12 1",
// "7Segment_Display 7 (null) 0", "Switch_Enable_Callback 7 1", "Analog_GetValue 7 0".
class FakeDevice {
 public:
  // Installs this fake as the one the table's operations talk to (one at a time).
  FakeDevice();
  ~FakeDevice();
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;

  // The table of the sixteen fake operations.
  static const DeviceTable& Table();

  // The boards; the device list is built from their ids unless useRawList is set.
  std::vector<FakeBoard> boards;
  // When set, the exact bytes the list calls hand out (size = its length).
  bool useRawList = false;
  std::string rawList;
  // Size reported by the first (null buffer) call when set; otherwise the list's length.
  bool overrideFirstSize = false;
  std::uint32_t firstSize = 0;
  // Size reported by the second (buffer) call when set; otherwise the list's length.
  bool overrideSecondSize = false;
  std::uint32_t secondSize = 0;

  // When set, the second call first checks that the buffer is a heap block at least as large
  // as the size it is told; into a smaller one it writes nothing and answers a size of 0
  // ("GetDeviceList block N bytes, told M" is recorded): a caller's wrapped size shows even
  // where no sanitizer checks the heap.
  bool checkBlockSize = false;

  CorvalaResult openResult = 0;
  CorvalaResult listSizeResult = 0;  // first GetDeviceList call (null buffer)
  CorvalaResult listResult = 0;      // second GetDeviceList call
  CorvalaResult analogResult = 0;
  // What LED_Set, 7Segment_Display, Dataline_Set and Brightness_Set return (an unplugged
  // board's code, say); they are recorded either way.
  CorvalaResult outputResult = 0;
  std::int32_t analogValue = 0;
  bool analogWrites = true;  // false: leave *value untouched

  // The callback passed by the last Switch_Enable_Callback call.
  CorvalaSwitchCallback callback = nullptr;

  std::vector<std::string> Calls() const;
  void ClearCalls();
  // Calls whose text starts with prefix.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

  static FakeDevice& Current();
  void Record(std::string line);
  std::string ListBytes() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};
