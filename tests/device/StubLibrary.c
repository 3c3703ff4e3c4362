/*
 * A stand-in device library for the loader tests: every operation answers a fixed code and
 * touches nothing. Built once whole and once without Corvala_LED_Set_std
 * (CORVALA_STUB_OMIT_LED_SET); on Windows also once needing a DLL of its own
 * (CORVALA_STUB_NEEDS_HELPER, StubHelper.c).
 */
#define CORVALA_BUILDING_LIBRARY
#include "CorvalaAPI.h"

#if defined(CORVALA_STUB_NEEDS_HELPER)
/* Imported from a DLL of its own, which the test keeps out of every searched folder. */
__declspec(dllimport) int StubHelper_Answer(void);
#endif

/* Distinct answers, so a test can tell which operation a table entry reached. */
CorvalaResult CORVALA_CALL Corvala_OpenControllers_std(void) {
#if defined(CORVALA_STUB_NEEDS_HELPER)
  return StubHelper_Answer();
#else
  return 101;
#endif
}
CorvalaResult CORVALA_CALL Corvala_GetDeviceList_std(char* buffer, uint32_t* size, void* reserved) {
  (void)buffer;
  (void)size;
  (void)reserved;
  return 102;
}
CorvalaResult CORVALA_CALL Corvala_Bind_std(const char* identifier, CorvalaHandle* handle) {
  (void)identifier;
  (void)handle;
  return 103;
}
CorvalaResult CORVALA_CALL Corvala_GetBoardInfo_std(CorvalaHandle board, BOARDCAPS* caps) {
  (void)board;
  (void)caps;
  return 104;
}
CorvalaResult CORVALA_CALL Corvala_Switch_Enable_Callback_std(CorvalaHandle board, int32_t enable,
                                                              CorvalaSwitchCallback callback) {
  (void)board;
  (void)enable;
  (void)callback;
  return 105;
}
CorvalaResult CORVALA_CALL Corvala_LED_Enable_std(CorvalaHandle board, int32_t enable) {
  (void)board;
  (void)enable;
  return 106;
}
CorvalaResult CORVALA_CALL Corvala_7Segment_Enable_std(CorvalaHandle board, int32_t enable) {
  (void)board;
  (void)enable;
  return 107;
}
CorvalaResult CORVALA_CALL Corvala_Analog_Enable_std(CorvalaHandle board, int32_t enable) {
  (void)board;
  (void)enable;
  return 108;
}
CorvalaResult CORVALA_CALL Corvala_Brightness_Enable_std(CorvalaHandle board, int32_t enable) {
  (void)board;
  (void)enable;
  return 109;
}
#ifndef CORVALA_STUB_OMIT_LED_SET
CorvalaResult CORVALA_CALL Corvala_LED_Set_std(CorvalaHandle board, int32_t led, bool on) {
  (void)board;
  (void)led;
  (void)on;
  return 110;
}
#endif
CorvalaResult CORVALA_CALL Corvala_7Segment_Display_std(CorvalaHandle board, const char* text,
                                                        int32_t first) {
  (void)board;
  (void)text;
  (void)first;
  return 111;
}
CorvalaResult CORVALA_CALL Corvala_Dataline_Set_std(CorvalaHandle board, int32_t line, bool on) {
  (void)board;
  (void)line;
  (void)on;
  return 112;
}
CorvalaResult CORVALA_CALL Corvala_Brightness_Set_std(CorvalaHandle board, int32_t level) {
  (void)board;
  (void)level;
  return 113;
}
CorvalaResult CORVALA_CALL Corvala_Analog_GetValue_std(CorvalaHandle board, int32_t channel,
                                                       int32_t* value) {
  (void)board;
  (void)channel;
  (void)value;
  return 114;
}
CorvalaResult CORVALA_CALL Corvala_UnBind_std(CorvalaHandle board) {
  (void)board;
  return 115;
}
CorvalaResult CORVALA_CALL Corvala_CloseControllers_std(void) {
  return 116;
}
