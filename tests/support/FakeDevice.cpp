/*
 * Each Fake_ operation finds the installed FakeDevice through Current(), appends one text line for
 * its call to that fake's log, and answers from the fake's scripted boards and result fields.
 * Table() gathers the operations into a DeviceTable once, so the same table serves whichever
 * FakeDevice is alive when an operation runs. A FakeDevice must exist before any table operation
 * is called and must outlive those calls.
 */
#include "FakeDevice.h"

#include <malloc.h>

#include <cstring>
#include <stdexcept>

namespace {

// The installed fake: at most one at a time, set by the constructor and cleared by the destructor.
FakeDevice* g_current = nullptr;

std::string Num(std::int64_t v) {
  return std::to_string(v);
}

// Returns the first board with handle h, so a later board sharing that handle is never found.
const FakeBoard* FindByHandle(CorvalaHandle h) {
  for (const FakeBoard& b : FakeDevice::Current().boards)
    if (b.handle == h) return &b;
  return nullptr;
}

CorvalaResult CORVALA_CALL Fake_OpenControllers() {
  FakeDevice& f = FakeDevice::Current();
  f.Record("OpenControllers");
  return f.openResult;
}

// A null buffer asks only for the size; a buffer receives at most *size bytes of ListBytes(), and
// *size is then set to the full length or to secondSize. With boards "A" and "BC" the first call
// reports 6; told 4, the second call copies "A\0BC" and still answers 6.
CorvalaResult CORVALA_CALL Fake_GetDeviceList(char* buffer, std::uint32_t* size, void* reserved) {
  FakeDevice& f = FakeDevice::Current();
  f.Record(std::string("GetDeviceList ") + (buffer ? "buffer " : "null ") +
           (size ? Num(*size) : "nullsize") + (reserved ? " reserved" : " null"));
  const std::string bytes = f.ListBytes();
  if (buffer == nullptr) {
    if (f.listSizeResult != 0) return f.listSizeResult;
    *size = f.overrideFirstSize ? f.firstSize : static_cast<std::uint32_t>(bytes.size());
    return 0;
  }
  if (f.listResult != 0) return f.listResult;
  // The usable size is at least what was allocated, so only a told size past the block's end is
  // caught; the buffer must come from malloc for this query.
  if (f.checkBlockSize) {
#ifdef _WIN32
    const std::size_t block = _msize(buffer);
#else
    const std::size_t block = malloc_usable_size(buffer);
#endif
    if (block < *size) {
      f.Record("GetDeviceList block " + std::to_string(block) + " bytes, told " + Num(*size));
      *size = 0;
      return 0;
    }
  }
  const std::size_t n = std::min<std::size_t>(bytes.size(), *size);
  std::memcpy(buffer, bytes.data(), n);
  *size = f.overrideSecondSize ? f.secondSize : static_cast<std::uint32_t>(bytes.size());
  return 0;
}

// The first board with that id answers: 1 when bindFails is set, otherwise 0 and its handle; 2
// when no board has the id.
CorvalaResult CORVALA_CALL Fake_Bind(const char* id, CorvalaHandle* handle) {
  FakeDevice& f = FakeDevice::Current();
  f.Record(std::string("Bind ") + (id ? id : "(null)"));
  for (const FakeBoard& b : f.boards) {
    if (b.id == id) {
      if (b.bindFails) return 1;
      *handle = b.handle;
      return 0;
    }
  }
  return 2;
}

CorvalaResult CORVALA_CALL Fake_GetBoardInfo(CorvalaHandle h, BOARDCAPS* caps) {
  FakeDevice::Current().Record("GetBoardInfo " + Num(h));
  const FakeBoard* b = FindByHandle(h);
  if (b == nullptr || b->infoFails) return 1;
  *caps = b->caps;
  return 0;
}

// Stores cb whatever enable is, so a test can invoke it later to imitate a switch event.
CorvalaResult CORVALA_CALL Fake_Switch_Enable_Callback(CorvalaHandle h, std::int32_t enable,
                                                       CorvalaSwitchCallback cb) {
  FakeDevice& f = FakeDevice::Current();
  f.Record("Switch_Enable_Callback " + Num(h) + " " + Num(enable));
  f.callback = cb;
  return 0;
}

// The four feature enables and the brightness level record the same way.
#define FAKE_HANDLE_AND_VALUE(Name, Member)                                   \
  CorvalaResult CORVALA_CALL Fake_##Member(CorvalaHandle h, std::int32_t v) { \
    FakeDevice::Current().Record(#Name " " + Num(h) + " " + Num(v));          \
    return 0;                                                                 \
  }
// The recorded name comes from the first argument because an identifier cannot begin with 7; all
// four of these always return 0.
FAKE_HANDLE_AND_VALUE(LED_Enable, LED_Enable)
FAKE_HANDLE_AND_VALUE(7Segment_Enable, SevenSegment_Enable)
FAKE_HANDLE_AND_VALUE(Analog_Enable, Analog_Enable)
FAKE_HANDLE_AND_VALUE(Brightness_Enable, Brightness_Enable)
#undef FAKE_HANDLE_AND_VALUE

CorvalaResult CORVALA_CALL Fake_Brightness_Set(CorvalaHandle h, std::int32_t level) {
  FakeDevice::Current().Record("Brightness_Set " + Num(h) + " " + Num(level));
  return FakeDevice::Current().outputResult;
}

CorvalaResult CORVALA_CALL Fake_LED_Set(CorvalaHandle h, std::int32_t n, bool on) {
  FakeDevice::Current().Record("LED_Set " + Num(h) + " " + Num(n) + " " + Num(on ? 1 : 0));
  return FakeDevice::Current().outputResult;
}

CorvalaResult CORVALA_CALL Fake_SevenSegment_Display(CorvalaHandle h, const char* text,
                                                     std::int32_t first) {
  FakeDevice::Current().Record("7Segment_Display " + Num(h) + " " +
                               (text ? std::string(text) : std::string("(null)")) + " " +
                               Num(first));
  return FakeDevice::Current().outputResult;
}

CorvalaResult CORVALA_CALL Fake_Dataline_Set(CorvalaHandle h, std::int32_t n, bool on) {
  FakeDevice::Current().Record("Dataline_Set " + Num(h) + " " + Num(n) + " " + Num(on ? 1 : 0));
  return FakeDevice::Current().outputResult;
}

CorvalaResult CORVALA_CALL Fake_Analog_GetValue(CorvalaHandle h, std::int32_t channel,
                                                std::int32_t* v) {
  FakeDevice& f = FakeDevice::Current();
  f.Record("Analog_GetValue " + Num(h) + " " + Num(channel));
  // analogResult is returned even when the value was written, so a failing call can still hand
  // back a value.
  if (f.analogWrites) *v = f.analogValue;
  return f.analogResult;
}

CorvalaResult CORVALA_CALL Fake_UnBind(CorvalaHandle h) {
  FakeDevice::Current().Record("UnBind " + Num(h));
  return 0;
}

CorvalaResult CORVALA_CALL Fake_CloseControllers() {
  FakeDevice::Current().Record("CloseControllers");
  return 0;
}

}  // namespace

// Throws rather than replace an installed fake, since every operation reaches the one global
// pointer.
FakeDevice::FakeDevice() {
  if (g_current != nullptr) throw std::logic_error("one FakeDevice at a time");
  g_current = this;
}

FakeDevice::~FakeDevice() {
  g_current = nullptr;
}

// Throws when none is installed, so an operation called after the fake is destroyed fails instead
// of using a dangling pointer.
FakeDevice& FakeDevice::Current() {
  if (g_current == nullptr) throw std::logic_error("no FakeDevice installed");
  return *g_current;
}

const DeviceTable& FakeDevice::Table() {
  // Filled from CORVALA_OPERATIONS in that list's order, with one Fake_<Member> for each entry.
  static const DeviceTable table{
#define FAKE_ENTRY_(Name, Member, TAG) Fake_##Member,
      CORVALA_OPERATIONS(FAKE_ENTRY_)
#undef FAKE_ENTRY_
  };
  return table;
}

// Locked so operations on other threads can record while a test reads the log.
void FakeDevice::Record(std::string line) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(line));
}

std::vector<std::string> FakeDevice::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeDevice::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::vector<std::string> FakeDevice::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& c : Calls())
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

// Each id ends with a NUL and one more NUL ends the list: "A" and "BC" give 6 bytes, and no boards
// give two NULs.
std::string FakeDevice::ListBytes() const {
  if (useRawList) return rawList;
  std::string bytes;
  for (const FakeBoard& b : boards) {
    bytes += b.id;
    bytes.push_back('\0');
  }
  bytes.push_back('\0');
  if (boards.empty()) bytes.push_back('\0');
  return bytes;
}
