#include "FakeDevice.h"

#include <cstring>
#include <stdexcept>

namespace {

FakeDevice* g_current = nullptr;

std::string Num(std::int64_t v) {
  return std::to_string(v);
}

const FakeBoard* FindByHandle(CorvalaHandle h) {
  for (const FakeBoard& b : FakeDevice::Current().boards)
    if (b.handle == h) return &b;
  return nullptr;
}

CorvalaResult CORVALA_CALL Open() {
  FakeDevice& f = FakeDevice::Current();
  f.Record("OpenControllers");
  return f.openResult;
}

CorvalaResult CORVALA_CALL GetList(char* buffer, std::uint32_t* size, void* reserved) {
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
  const std::size_t n = std::min<std::size_t>(bytes.size(), *size);
  std::memcpy(buffer, bytes.data(), n);
  *size = f.overrideSecondSize ? f.secondSize : static_cast<std::uint32_t>(bytes.size());
  return 0;
}

CorvalaResult CORVALA_CALL Bind(const char* id, CorvalaHandle* handle) {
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

CorvalaResult CORVALA_CALL Info(CorvalaHandle h, BOARDCAPS* caps) {
  FakeDevice::Current().Record("GetBoardInfo " + Num(h));
  const FakeBoard* b = FindByHandle(h);
  if (b == nullptr || b->infoFails) return 1;
  *caps = b->caps;
  return 0;
}

CorvalaResult CORVALA_CALL EnableCallback(CorvalaHandle h, std::int32_t enable,
                                          CorvalaSwitchCallback cb) {
  FakeDevice& f = FakeDevice::Current();
  f.Record("Switch_Enable_Callback " + Num(h) + " " + Num(enable));
  f.callback = cb;
  return 0;
}

#define FAKE_ENABLE(fn, label)                                       \
  CorvalaResult CORVALA_CALL fn(CorvalaHandle h, std::int32_t e) {   \
    FakeDevice::Current().Record(label " " + Num(h) + " " + Num(e)); \
    return 0;                                                        \
  }
FAKE_ENABLE(LedEnable, "LED_Enable")
FAKE_ENABLE(SegEnable, "7Segment_Enable")
FAKE_ENABLE(AnalogEnable, "Analog_Enable")
FAKE_ENABLE(BrightEnable, "Brightness_Enable")
FAKE_ENABLE(BrightSet, "Brightness_Set")
#undef FAKE_ENABLE

CorvalaResult CORVALA_CALL LedSet(CorvalaHandle h, std::int32_t n, bool on) {
  FakeDevice::Current().Record("LED_Set " + Num(h) + " " + Num(n) + " " + Num(on ? 1 : 0));
  return 0;
}

CorvalaResult CORVALA_CALL SegDisplay(CorvalaHandle h, const char* text, std::int32_t first) {
  FakeDevice::Current().Record("7Segment_Display " + Num(h) + " " +
                               (text ? std::string(text) : std::string("(null)")) + " " +
                               Num(first));
  return 0;
}

CorvalaResult CORVALA_CALL DataSet(CorvalaHandle h, std::int32_t n, bool on) {
  FakeDevice::Current().Record("Dataline_Set " + Num(h) + " " + Num(n) + " " + Num(on ? 1 : 0));
  return 0;
}

CorvalaResult CORVALA_CALL AnalogGet(CorvalaHandle h, std::int32_t channel, std::int32_t* v) {
  FakeDevice& f = FakeDevice::Current();
  f.Record("Analog_GetValue " + Num(h) + " " + Num(channel));
  if (f.analogWrites) *v = f.analogValue;
  return f.analogResult;
}

CorvalaResult CORVALA_CALL Unbind(CorvalaHandle h) {
  FakeDevice::Current().Record("UnBind " + Num(h));
  return 0;
}

CorvalaResult CORVALA_CALL Close() {
  FakeDevice::Current().Record("CloseControllers");
  return 0;
}

}  // namespace

FakeDevice::FakeDevice() {
  if (g_current != nullptr) throw std::logic_error("one FakeDevice at a time");
  g_current = this;
}

FakeDevice::~FakeDevice() {
  g_current = nullptr;
}

FakeDevice& FakeDevice::Current() {
  if (g_current == nullptr) throw std::logic_error("no FakeDevice installed");
  return *g_current;
}

const DeviceTable& FakeDevice::Table() {
  static const DeviceTable table{Open,           GetList,   Bind,       Info,
                                 EnableCallback, LedEnable, SegEnable,  AnalogEnable,
                                 BrightEnable,   LedSet,    SegDisplay, DataSet,
                                 BrightSet,      AnalogGet, Unbind,     Close};
  return table;
}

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

BOARDCAPS MakeCaps(int leds, int switches, int digits, int datalines, const char* type,
                   const char* date) {
  BOARDCAPS c{};
  c.nLEDCount = leds;
  c.nLEDFirst = 0;
  c.nLEDLast = leds - 1;
  c.nSwitchCount = switches;
  c.nSwitchFirst = 0;
  c.nSwitchLast = switches - 1;
  c.n7SegmentCount = digits;
  c.n7SegmentFirst = 0;
  c.n7SegmentLast = digits - 1;
  c.nDatalineCount = datalines;
  c.nDatalineFirst = 0;
  c.nDatalineLast = datalines - 1;
  std::strncpy(c.szBoardType, type, sizeof c.szBoardType);
  std::strncpy(c.szManufactureDate, date, sizeof c.szManufactureDate);
  return c;
}
