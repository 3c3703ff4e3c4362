/*
 * CorvalaAPI.h - the C contract of the board device library.
 *
 * The console reaches the interface boards only through the sixteen operations below,
 * exported with C linkage by the device library (CorvalaAPI.dll on Windows,
 * libCorvalaAPI.so elsewhere). The console never links the library: it loads it at run
 * time and resolves every operation into a table of the function-pointer types declared
 * here (see DeviceLibrary.h). A library that implements the operations defines
 * CORVALA_BUILDING_LIBRARY before including this header, so that the declarations below
 * export them and the compiler checks each definition against its type.
 *
 * Every operation returns a CorvalaResult: API_RESULT_OK (0) is success, anything else is a
 * library-defined failure code. The console examines only the results of
 * Corvala_OpenControllers_std, Corvala_GetDeviceList_std and Corvala_Analog_GetValue_std;
 * all other results are ignored by it.
 *
 * Ownership: every pointer argument is owned by the caller and is only read or written for
 * the duration of the call. Board handles stand for resources owned by the library; they
 * are released by Corvala_UnBind_std and, all at once, by Corvala_CloseControllers_std.
 */
#ifndef CORVALA_API_H
#define CORVALA_API_H

#include <stdint.h>

#ifdef __cplusplus
#include <cstddef>
#else
#include <stdbool.h>
#include <stddef.h>
#endif

/* Calling convention of every operation and of the switch callback. */
#if defined(_WIN32) && !defined(_WIN64)
#define CORVALA_CALL __stdcall
#else
#define CORVALA_CALL
#endif

/* Export marker on the library side; plain declarations for everyone else. */
#if defined(CORVALA_BUILDING_LIBRARY)
#if defined(_WIN32)
#define CORVALA_EXPORT __declspec(dllexport)
#else
#define CORVALA_EXPORT __attribute__((visibility("default")))
#endif
#else
#define CORVALA_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result of every operation; API_RESULT_OK is success. */
typedef int32_t CorvalaResult;

/* Names one bound board in every call after Corvala_Bind_std. */
typedef uint32_t CorvalaHandle;

#define API_RESULT_OK 0

/* Switch direction values delivered to the callback. */
#define CORVALA_SWITCH_RELEASED 0 /* contact opened */
#define CORVALA_SWITCH_PRESSED 1  /* contact closed */

/* Bits of BOARDCAPS.dwFeatures. */
#define CORVALA_FEATURE_ANALOG 0x00000001u /* the board has an analog input (channel 0) */

/*
 * BOARDCAPS - what one board has, as filled by Corvala_GetBoardInfo_std.
 * 108 bytes, little-endian, every integer on a 4-byte boundary (checked in UnitBoardcaps.h).
 * Each channel kind is a triple Count / First / Last: Count > 0 means the board has that kind,
 * First..Last (inclusive) are the numbers the library addresses the channels by.
 * The two character fields end at the first NUL or at the field's end: a full field has no
 * terminator.
 */
typedef struct BOARDCAPS {
  int32_t nLEDCount;
  int32_t nLEDFirst;
  int32_t nLEDLast;
  int32_t nSwitchCount;
  int32_t nSwitchFirst;
  int32_t nSwitchLast;
  int32_t n7SegmentCount;
  int32_t n7SegmentFirst;
  int32_t n7SegmentLast;
  int32_t nDatalineCount;
  int32_t nDatalineFirst;
  int32_t nDatalineLast;
  int32_t nServoController;
  int32_t nServoControllerFirst;
  int32_t nServoControllerLast;
  int32_t nReserved4;
  int32_t nReserved5;
  int32_t nReserved6;
  int32_t nReserved7;
  int32_t nReserved8;
  int32_t nReserved9;
  char szBoardType[5];       /* type code as hexadecimal digits */
  char szManufactureDate[9]; /* manufacturing date as text */
  uint32_t dwFeatures;       /* CORVALA_FEATURE_* bits; after a 2-byte gap at offset 98 */
  int32_t nUpdateLevel;
} BOARDCAPS;

/*
 * Switch-event callback, registered per board by Corvala_Switch_Enable_Callback_std.
 * board: the handle the board was bound to; switchNumber: in the board's First..Last;
 * direction: CORVALA_SWITCH_PRESSED or CORVALA_SWITCH_RELEASED.
 * May be called on any thread, one call at a time per library. Returns true when handled.
 */
typedef bool(CORVALA_CALL* CorvalaSwitchCallback)(CorvalaHandle board, int32_t switchNumber,
                                                  int32_t direction);

/*
 * Opens the library's link to the boards. Must be called before any other operation.
 * Returns 0 when ready.
 */
typedef CorvalaResult CORVALA_CALL Corvala_OpenControllers_fn(void);

/*
 * Reads the device list: each board identifier followed by a NUL, the list closed by a
 * further NUL; *size counts every byte, both closing NULs included.
 * buffer null: returns 0 and sets *size to the list's length in bytes.
 * buffer non-null: *size is the buffer's capacity in bytes; writes the list and sets *size
 * to its length, returns 0. Never writes more than *size bytes: when the list does not fit
 * it writes nothing, sets *size to the length needed and returns a non-zero code.
 * reserved: always null.
 */
typedef CorvalaResult CORVALA_CALL Corvala_GetDeviceList_fn(char* buffer, uint32_t* size,
                                                            void* reserved);

/*
 * Binds the board with the given NUL-terminated identifier and writes its handle (non-zero,
 * the same every time for one board). An unknown identifier returns non-zero and leaves
 * *handle untouched.
 */
typedef CorvalaResult CORVALA_CALL Corvala_Bind_fn(const char* identifier, CorvalaHandle* handle);

/* Fills *caps with the board's capability record. Non-zero and *caps untouched on failure. */
typedef CorvalaResult CORVALA_CALL Corvala_GetBoardInfo_fn(CorvalaHandle board, BOARDCAPS* caps);

/*
 * enable 1: from now on calls callback for every switch change of the board, on a thread of
 * the library's choosing, never while the library holds a lock of its own.
 * enable 0: stops delivery.
 */
typedef CorvalaResult CORVALA_CALL Corvala_Switch_Enable_Callback_fn(
    CorvalaHandle board, int32_t enable, CorvalaSwitchCallback callback);

/* Switch a feature of the board on (enable 1) or off (0). Data lines need no enable. */
typedef CorvalaResult CORVALA_CALL Corvala_LED_Enable_fn(CorvalaHandle board, int32_t enable);
typedef CorvalaResult CORVALA_CALL Corvala_7Segment_Enable_fn(CorvalaHandle board, int32_t enable);
typedef CorvalaResult CORVALA_CALL Corvala_Analog_Enable_fn(CorvalaHandle board, int32_t enable);
typedef CorvalaResult CORVALA_CALL Corvala_Brightness_Enable_fn(CorvalaHandle board,
                                                                int32_t enable);

/* Sets LED number led (in First..Last) on or off. */
typedef CorvalaResult CORVALA_CALL Corvala_LED_Set_fn(CorvalaHandle board, int32_t led, bool on);

/*
 * Shows the NUL-terminated text on the digits from number first on, one character a digit
 * ('.' joins the digit before it as its decimal point); characters past the last digit are
 * dropped. A null text returns non-zero and changes nothing.
 */
typedef CorvalaResult CORVALA_CALL Corvala_7Segment_Display_fn(CorvalaHandle board,
                                                               const char* text, int32_t first);

/* Sets data line number line (in First..Last) on or off. */
typedef CorvalaResult CORVALA_CALL Corvala_Dataline_Set_fn(CorvalaHandle board, int32_t line,
                                                           bool on);

/* Sets the display brightness level. */
typedef CorvalaResult CORVALA_CALL Corvala_Brightness_Set_fn(CorvalaHandle board, int32_t level);

/*
 * Reads analog input channel (the console passes 0) into *value. A board without an analog
 * input (no CORVALA_FEATURE_ANALOG) returns non-zero and leaves *value untouched.
 */
typedef CorvalaResult CORVALA_CALL Corvala_Analog_GetValue_fn(CorvalaHandle board, int32_t channel,
                                                              int32_t* value);

/* Releases the handle; its switch events stop before this returns. */
typedef CorvalaResult CORVALA_CALL Corvala_UnBind_fn(CorvalaHandle board);

/* Releases every handle and the link; no callback runs after this returns. Called last. */
typedef CorvalaResult CORVALA_CALL Corvala_CloseControllers_fn(void);

/*
 * The sixteen operations, listed once: X(Name, Member, TAG). Corvala_<Name>_std is the
 * export, Corvala_<Name>_fn its function type and Corvala_<Name>_t its pointer type; Member
 * names it in the console's table and TAG in the simulated library's control interface.
 * Everything that enumerates the operations is generated from this list.
 */
#define CORVALA_OPERATIONS(X)                                               \
  X(OpenControllers, OpenControllers, OPEN_CONTROLLERS)                     \
  X(GetDeviceList, GetDeviceList, GET_DEVICE_LIST)                          \
  X(Bind, Bind, BIND)                                                       \
  X(GetBoardInfo, GetBoardInfo, GET_BOARD_INFO)                             \
  X(Switch_Enable_Callback, Switch_Enable_Callback, SWITCH_ENABLE_CALLBACK) \
  X(LED_Enable, LED_Enable, LED_ENABLE)                                     \
  X(7Segment_Enable, SevenSegment_Enable, 7SEGMENT_ENABLE)                  \
  X(Analog_Enable, Analog_Enable, ANALOG_ENABLE)                            \
  X(Brightness_Enable, Brightness_Enable, BRIGHTNESS_ENABLE)                \
  X(LED_Set, LED_Set, LED_SET)                                              \
  X(7Segment_Display, SevenSegment_Display, 7SEGMENT_DISPLAY)               \
  X(Dataline_Set, Dataline_Set, DATALINE_SET)                               \
  X(Brightness_Set, Brightness_Set, BRIGHTNESS_SET)                         \
  X(Analog_GetValue, Analog_GetValue, ANALOG_GET_VALUE)                     \
  X(UnBind, UnBind, UNBIND)                                                 \
  X(CloseControllers, CloseControllers, CLOSE_CONTROLLERS)

/* The exported name of an operation as a string literal, e.g. "Corvala_LED_Set_std". */
#define CORVALA_EXPORT_NAME(Name) "Corvala_" #Name "_std"

/* Pointer types of the sixteen operations, as held in the console's table. */
#define CORVALA_POINTER_TYPE_(Name, Member, TAG) typedef Corvala_##Name##_fn* Corvala_##Name##_t;
CORVALA_OPERATIONS(CORVALA_POINTER_TYPE_)
#undef CORVALA_POINTER_TYPE_

/* The sixteen exports, declared through their types so a definition cannot drift. */
#define CORVALA_DECLARE_EXPORT_(Name, Member, TAG) \
  CORVALA_EXPORT Corvala_##Name##_fn Corvala_##Name##_std;
CORVALA_OPERATIONS(CORVALA_DECLARE_EXPORT_)
#undef CORVALA_DECLARE_EXPORT_

#ifdef __cplusplus
}
#endif

#endif /* CORVALA_API_H */
