/*
 * A stand-in for the board maker's device library, for the package test: one board, every
 * operation answers 0, and every call is appended as one line ("Bind 00BEEF", "LED_Enable 7 1")
 * to the file CORVALA_RECORD_FILE names, so a test sees from outside what the console called.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define CORVALA_BUILDING_LIBRARY
#include "CorvalaAPI.h"

/* The only identifier Bind accepts, and the single entry of the list GetDeviceList hands out. */
#define BOARD_ID "00BEEF"
/* The handle Bind writes for BOARD_ID; the other calls record whatever handle they get and never
   compare it with this one. */
#define BOARD_HANDLE 7

/* Opens, appends and closes on each call, so every line is in the file before the call returns;
   with the variable unset or the file not openable, nothing is written and the call still answers
   0. Formats with fewer %ld than two ignore the extra arguments. */
static void Record(const char* format, long a, long b) {
  const char* path = getenv("CORVALA_RECORD_FILE");
  if (path == NULL) return;
  FILE* file = fopen(path, "a");
  if (file == NULL) return;
  fprintf(file, format, a, b);
  fputc('\n', file);
  fclose(file);
}

CorvalaResult CORVALA_CALL Corvala_OpenControllers_std(void) {
  Record("OpenControllers", 0, 0);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_GetDeviceList_std(char* buffer, uint32_t* size, void* reserved) {
  static const char list[] = BOARD_ID "\0"; /* the identifier, its NUL and the closing NUL */
  (void)reserved;
  /* A NULL buffer is the size query, and the two kinds of call are told apart in the record. */
  Record(buffer == NULL ? "GetDeviceList size" : "GetDeviceList list", 0, 0);
  /* A NULL size is the only failure, and it is recorded anyway since Record ran first. */
  if (size == NULL) return 1;
  if (buffer != NULL) {
    /* A buffer too small gets the needed size: with *size 4 the caller learns 8 (six characters
       and two NULs) and gets code 2, so it can call again with 8. */
    if (*size < sizeof list) {
      *size = sizeof list;
      return 2;
    }
    memcpy(buffer, list, sizeof list);
  }
  *size = sizeof list;
  return 0;
}
/* Records by hand rather than through Record, which takes only numbers and cannot print the
   identifier string. */
CorvalaResult CORVALA_CALL Corvala_Bind_std(const char* identifier, CorvalaHandle* handle) {
  const char* path = getenv("CORVALA_RECORD_FILE");
  FILE* file = path == NULL ? NULL : fopen(path, "a");
  if (file != NULL) {
    fprintf(file, "Bind %s\n", identifier == NULL ? "(null)" : identifier);
    fclose(file);
  }
  /* The line is written before this check, so refused binds, including a NULL identifier, show up
     as "Bind (null)" or with the wrong identifier. */
  if (identifier == NULL || handle == NULL || strcmp(identifier, BOARD_ID) != 0) return 1;
  *handle = BOARD_HANDLE;
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_GetBoardInfo_std(CorvalaHandle board, BOARDCAPS* caps) {
  Record("GetBoardInfo %ld", (long)board, 0);
  if (caps == NULL) return 1;
  /* Every field other than the three LED ones reads as zero. */
  memset(caps, 0, sizeof *caps);
  caps->nLEDCount = 8;
  caps->nLEDFirst = 0;
  caps->nLEDLast = 7;
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_Switch_Enable_Callback_std(CorvalaHandle board, int32_t enable,
                                                              CorvalaSwitchCallback callback) {
  (void)callback;
  Record("Switch_Enable_Callback %ld %ld", (long)board, (long)enable);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_LED_Enable_std(CorvalaHandle board, int32_t enable) {
  Record("LED_Enable %ld %ld", (long)board, (long)enable);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_7Segment_Enable_std(CorvalaHandle board, int32_t enable) {
  Record("7Segment_Enable %ld %ld", (long)board, (long)enable);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_Analog_Enable_std(CorvalaHandle board, int32_t enable) {
  Record("Analog_Enable %ld %ld", (long)board, (long)enable);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_Brightness_Enable_std(CorvalaHandle board, int32_t enable) {
  Record("Brightness_Enable %ld %ld", (long)board, (long)enable);
  return 0;
}
/* Only the LED number is recorded, so a test sees which LED was set but not whether it was turned
   on or off. */
CorvalaResult CORVALA_CALL Corvala_LED_Set_std(CorvalaHandle board, int32_t led, bool on) {
  (void)on;
  Record("LED_Set %ld %ld", (long)board, (long)led);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_7Segment_Display_std(CorvalaHandle board, const char* text,
                                                        int32_t first) {
  (void)text;
  Record("7Segment_Display %ld %ld", (long)board, (long)first);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_Dataline_Set_std(CorvalaHandle board, int32_t line, bool on) {
  (void)on;
  Record("Dataline_Set %ld %ld", (long)board, (long)line);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_Brightness_Set_std(CorvalaHandle board, int32_t level) {
  Record("Brightness_Set %ld %ld", (long)board, (long)level);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_Analog_GetValue_std(CorvalaHandle board, int32_t channel,
                                                       int32_t* value) {
  Record("Analog_GetValue %ld %ld", (long)board, (long)channel);
  /* Every channel reads 0. */
  if (value != NULL) *value = 0;
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_UnBind_std(CorvalaHandle board) {
  Record("UnBind %ld", (long)board, 0);
  return 0;
}
CorvalaResult CORVALA_CALL Corvala_CloseControllers_std(void) {
  Record("CloseControllers", 0, 0);
  return 0;
}
