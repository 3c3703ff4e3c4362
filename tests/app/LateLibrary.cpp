// A device library with a habit a foreign one may have: its own thread calls the switch
// callback from the moment a board enables it, and Corvala_CloseControllers_std returns while
// that thread goes on calling for another 50 ms. One board, "LATE01", handle 7.
//
// Besides the sixteen operations it exports LateLibrary_Finish for the test: it waits for the
// thread and tells how many calls it made after the close had returned.
#define CORVALA_BUILDING_LIBRARY
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "CorvalaAPI.h"

#if defined(_WIN32)
#define LATE_EXPORT extern "C" __declspec(dllexport)
#else
#define LATE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The identifier, its NUL and the closing NUL (the literal's own NUL is not part of it).
constexpr char kList[] = "LATE01\0";
constexpr CorvalaHandle kHandle = 7;
constexpr auto kCallingOn = std::chrono::milliseconds(50);

std::atomic<CorvalaSwitchCallback> g_callback{nullptr};
std::atomic<bool> g_closed{false};
std::atomic<int> g_callsAfterClose{0};
// Made once and never destroyed, so nothing of it runs when the library is unloaded; joined
// by LateLibrary_Finish.
std::thread* g_thread = nullptr;

void CallUntilLate() {
  std::int32_t direction = 0;
  std::chrono::steady_clock::time_point closedAt{};
  for (;;) {
    const CorvalaSwitchCallback callback = g_callback.load();
    if (callback != nullptr) callback(kHandle, 1, direction);
    direction ^= 1;
    if (g_closed.load()) {
      const auto now = std::chrono::steady_clock::now();
      if (closedAt == std::chrono::steady_clock::time_point{}) closedAt = now;
      g_callsAfterClose.fetch_add(1);
      if (now - closedAt >= kCallingOn) return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

}  // namespace

CorvalaResult CORVALA_CALL Corvala_OpenControllers_std(void) {
  g_closed = false;
  return API_RESULT_OK;
}

CorvalaResult CORVALA_CALL Corvala_GetDeviceList_std(char* buffer, uint32_t* size, void*) {
  if (size == nullptr) return 1;
  if (buffer != nullptr && *size >= sizeof kList) std::memcpy(buffer, kList, sizeof kList);
  *size = sizeof kList;
  return API_RESULT_OK;
}

CorvalaResult CORVALA_CALL Corvala_Bind_std(const char*, CorvalaHandle* handle) {
  *handle = kHandle;
  return API_RESULT_OK;
}

CorvalaResult CORVALA_CALL Corvala_GetBoardInfo_std(CorvalaHandle, BOARDCAPS* caps) {
  *caps = BOARDCAPS{};
  caps->nSwitchCount = 1;
  caps->nSwitchFirst = 1;
  caps->nSwitchLast = 1;
  return API_RESULT_OK;
}

CorvalaResult CORVALA_CALL Corvala_Switch_Enable_Callback_std(CorvalaHandle, int32_t enable,
                                                              CorvalaSwitchCallback callback) {
  g_callback = enable != 0 ? callback : nullptr;
  if (g_thread == nullptr) g_thread = new std::thread(CallUntilLate);
  return API_RESULT_OK;
}

CorvalaResult CORVALA_CALL Corvala_LED_Enable_std(CorvalaHandle, int32_t) {
  return API_RESULT_OK;
}
CorvalaResult CORVALA_CALL Corvala_7Segment_Enable_std(CorvalaHandle, int32_t) {
  return API_RESULT_OK;
}
CorvalaResult CORVALA_CALL Corvala_Analog_Enable_std(CorvalaHandle, int32_t) {
  return API_RESULT_OK;
}
CorvalaResult CORVALA_CALL Corvala_Brightness_Enable_std(CorvalaHandle, int32_t) {
  return API_RESULT_OK;
}
CorvalaResult CORVALA_CALL Corvala_LED_Set_std(CorvalaHandle, int32_t, bool) {
  return API_RESULT_OK;
}
CorvalaResult CORVALA_CALL Corvala_7Segment_Display_std(CorvalaHandle, const char*, int32_t) {
  return API_RESULT_OK;
}
CorvalaResult CORVALA_CALL Corvala_Dataline_Set_std(CorvalaHandle, int32_t, bool) {
  return API_RESULT_OK;
}
CorvalaResult CORVALA_CALL Corvala_Brightness_Set_std(CorvalaHandle, int32_t) {
  return API_RESULT_OK;
}
CorvalaResult CORVALA_CALL Corvala_Analog_GetValue_std(CorvalaHandle, int32_t, int32_t* value) {
  *value = 0;
  return API_RESULT_OK;
}
CorvalaResult CORVALA_CALL Corvala_UnBind_std(CorvalaHandle) {
  return API_RESULT_OK;
}

// Returns while the thread is still calling: the habit under test.
CorvalaResult CORVALA_CALL Corvala_CloseControllers_std(void) {
  g_closed = true;
  return API_RESULT_OK;
}

LATE_EXPORT int LateLibrary_Finish(void) {
  if (g_thread != nullptr && g_thread->joinable()) g_thread->join();
  return g_callsAfterClose.load();
}
