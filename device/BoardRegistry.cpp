#include "BoardRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "BoardLines.h"
#include "IntText.h"

namespace {

// The registry with the table and sinks it was attached to: the one piece of program-lifetime
// state of the device core. The UI thread is its only writer and reads it freely; the
// library's threads read the lists and the log sink only under the lock, and the UI thread
// changes those two only under it.
struct RegistryState {
  std::mutex callbackMutex;
  BoardRegistryLists lists;
  DeviceTable table{};
  BoardSinks sinks;
};

RegistryState& State() {
  // Never destroyed: a library thread that calls back while the process ends still finds a
  // lock and empty lists.
  static RegistryState& state = *new RegistryState;
  return state;
}

// Puts value in place of target under the callback lock and hands back what was there, to be
// destroyed by the caller outside the lock.
template <typename T>
T Swapped(T& target, T value) {
  std::lock_guard lock(State().callbackMutex);
  std::swap(target, value);
  return value;
}

void Call(const std::function<void()>& sink) {
  if (sink) sink();
}

void Call(const std::function<void(const std::string&)>& sink, const std::string& line) {
  if (sink) sink(line);
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

}  // namespace

const BoardRegistryLists& Registry() {
  return State().lists;
}

void AttachRegistry(const DeviceTable& table, BoardSinks sinks) {
  State().table = table;
  (void)Swapped(State().sinks, std::move(sinks));
}

const DeviceTable& RegistryTable() {
  return State().table;
}

std::vector<std::string> ParseDeviceList(std::span<const char> buffer, std::uint32_t size) {
  std::vector<std::string> ids;
  // The last two bytes the size counts close the list and are never read; a size that claims
  // more than the buffer holds is cut to the buffer.
  const std::size_t counted = std::min<std::size_t>(size, buffer.size());
  if (counted < 3) return ids;
  // Every NUL in positions 0 .. counted-3 ends one identifier; the text after the last one
  // is the final identifier, empty when the range ends in a NUL.
  const char* p = buffer.data();
  const char* const end = buffer.data() + (counted - 2);
  ids.reserve(static_cast<std::size_t>(std::count(p, end, '\0')) + 1);
  for (;;) {
    const void* nul = std::memchr(p, '\0', static_cast<std::size_t>(end - p));
    const char* stop = nul ? static_cast<const char*>(nul) : end;
    ids.emplace_back(p, stop);
    if (stop == end) break;
    p = stop + 1;
  }
  return ids;
}

void LoadBoards() {
  RegistryState& state = State();
  const DeviceTable& api = state.table;
  // Built aside and put in place whole, so a callback never sees half a registry.
  BoardRegistryLists reg;

  Call(state.sinks.clearBoardList);
  (void)Swapped(state.lists, BoardRegistryLists{});
  if (!api.Complete()) return;

  [&] {
    CorvalaResult r = api.OpenControllers();
    if (r != API_RESULT_OK) {
      Call(state.sinks.showError, "Error cannot connect to Nemvik cards: " + IntToStr(r));
      return;
    }
    std::uint32_t size = 0;
    r = api.GetDeviceList(nullptr, &size, nullptr);
    if (r != API_RESULT_OK) {
      Call(state.sinks.showError, "Error cannot initiatedevice list: " + IntToStr(r));
      return;
    }
    // The list and one NUL of ours after it. Where size_t is no wider than the size (a 32-bit
    // build) a size of 0xFFFFFFFF leaves no room for that byte, and it is refused rather than
    // wrapped to an empty block. calloc leaves a huge request to the kernel's zero pages
    // instead of touching every byte.
    const std::size_t capacity = size;
    std::unique_ptr<char, FreeDeleter> buffer(capacity < std::numeric_limits<std::size_t>::max()
                                                  ? static_cast<char*>(std::calloc(capacity + 1, 1))
                                                  : nullptr);
    if (!buffer) {
      Call(state.sinks.showError, "Error cannot get device list: not enough memory for " +
                                      std::to_string(size) + " bytes");
      return;
    }
    r = api.GetDeviceList(buffer.get(), &size, nullptr);
    if (r != API_RESULT_OK) {
      Call(state.sinks.showError, "Error cannot get device list: " + IntToStr(r));
      return;
    }
    // Only the bytes the library was allowed to write are parsed, whatever the second call
    // claims.
    reg.BoardIds = ParseDeviceList(std::span<const char>(buffer.get(), capacity), size);
    const std::size_t n = reg.BoardIds.size();
    reg.BoardHandles.assign(n, 0);
    reg.CapsList.assign(n, BOARDCAPS{});
    reg.CardList.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      api.Bind(reg.BoardIds[i].c_str(), &reg.BoardHandles[i]);
      api.GetBoardInfo(reg.BoardHandles[i], &reg.CapsList[i]);
      Call(state.sinks.appendBoardLine, BoardLine(reg.BoardIds[i], reg.CapsList[i]));
      TlistCards card;
      card.CardID = reg.BoardIds[i];
      card.caps = reg.CapsList[i];
      card.ModuleType = 0;
      reg.CardList.push_back(std::move(card));
    }
  }();

  // The registry is complete here; from now on the callback may read it on any thread. The
  // lock is not held while the library is called: one that calls back at once must not wait
  // for it.
  (void)Swapped(state.lists, std::move(reg));
  for (const CorvalaHandle h : state.lists.BoardHandles) {
    api.Switch_Enable_Callback(h, 1, SwitchCallback);
    api.LED_Enable(h, 1);
    api.SevenSegment_Enable(h, 1);
    api.Analog_Enable(h, 1);
    api.Brightness_Enable(h, 1);
  }
}

bool CORVALA_CALL SwitchCallback(CorvalaHandle board, std::int32_t switchNumber,
                                 std::int32_t direction) {
  RegistryState& state = State();
  const BoardRegistryLists& reg = state.lists;
  // Runs on the library's thread: nothing may unwind into the library. A line that cannot be
  // made for want of memory is lost. After ReleaseRegistry the lists are empty and the call
  // does nothing.
  try {
    std::lock_guard lock(state.callbackMutex);
    if (state.sinks.switchEvent) state.sinks.switchEvent(board, switchNumber, direction);
    for (std::size_t i = 0; i < reg.BoardHandles.size(); ++i) {
      if (reg.BoardHandles[i] != board) continue;
      Call(state.sinks.appendLogLine, SwitchEventLine(reg.BoardIds[i], switchNumber, direction));
    }
  } catch (const std::exception&) {
  }
  return true;
}

void ReleaseRegistry() {
  RegistryState& state = State();
  // What goes is destroyed here, after the lock is let go.
  BoardRegistryLists lists = Swapped(state.lists, BoardRegistryLists{});
  BoardSinks sinks = Swapped(state.sinks, BoardSinks{});
  state.table = DeviceTable{};
}
