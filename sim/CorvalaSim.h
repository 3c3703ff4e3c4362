/*
 * CorvalaSim.h - control interface of the simulated device library.
 *
 * libCorvalaAPI.so built from sim/ exports the sixteen operations of CorvalaAPI.h over a
 * rack of virtual boards, and these control functions for tests and tools. They are safe to
 * call from any thread. Nothing in the console uses them.
 *
 * Every function that takes a handle looks up the first board of the rack bound under that
 * handle (boards are looked up by handle even before they are bound when the caller says so
 * below). Functions returning int return 0 on success and a non-zero code otherwise.
 */
#ifndef CORVALA_SIM_H
#define CORVALA_SIM_H

#include <stddef.h>
#include <stdint.h>

#include "CorvalaAPI.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes the simulated library answers with. */
#define CORVALA_SIM_ERR_NOT_OPEN 1        /* a call before Corvala_OpenControllers_std */
#define CORVALA_SIM_ERR_UNKNOWN_BOARD 2   /* identifier or handle names no board */
#define CORVALA_SIM_ERR_NOT_BOUND 3       /* the board is not bound */
#define CORVALA_SIM_ERR_NULL_POINTER 4    /* a required pointer was null */
#define CORVALA_SIM_ERR_BUFFER_TOO_SMALL 5 /* device list does not fit; size says what does */
#define CORVALA_SIM_ERR_OUT_OF_RANGE 6    /* channel outside the board's First..Last */
#define CORVALA_SIM_ERR_NOT_ENABLED 7     /* the feature was not enabled */
#define CORVALA_SIM_ERR_NO_FEATURE 8      /* the board has no such channel kind */
#define CORVALA_SIM_ERR_UNPLUGGED 9       /* the board's cable is pulled */
#define CORVALA_SIM_ERR_RACK_FILE 10      /* the rack file could not be read or is invalid */

/* The operations, for failure injection and the journal. */
typedef enum CorvalaSimOp {
  CORVALA_SIM_OP_OPEN_CONTROLLERS = 0,
  CORVALA_SIM_OP_GET_DEVICE_LIST,
  CORVALA_SIM_OP_BIND,
  CORVALA_SIM_OP_GET_BOARD_INFO,
  CORVALA_SIM_OP_SWITCH_ENABLE_CALLBACK,
  CORVALA_SIM_OP_LED_ENABLE,
  CORVALA_SIM_OP_7SEGMENT_ENABLE,
  CORVALA_SIM_OP_ANALOG_ENABLE,
  CORVALA_SIM_OP_BRIGHTNESS_ENABLE,
  CORVALA_SIM_OP_LED_SET,
  CORVALA_SIM_OP_7SEGMENT_DISPLAY,
  CORVALA_SIM_OP_DATALINE_SET,
  CORVALA_SIM_OP_BRIGHTNESS_SET,
  CORVALA_SIM_OP_ANALOG_GET_VALUE,
  CORVALA_SIM_OP_UNBIND,
  CORVALA_SIM_OP_CLOSE_CONTROLLERS,
  CORVALA_SIM_OP_COUNT
} CorvalaSimOp;

/* One virtual board of a rack. */
typedef struct CorvalaSimBoard {
  const char *identifier; /* NUL-terminated, copied */
  CorvalaHandle handle;   /* what Corvala_Bind_std writes; two boards may share one */
  BOARDCAPS caps;         /* what Corvala_GetBoardInfo_std returns */
  int32_t analogValue;    /* starting analog value (only with CORVALA_FEATURE_ANALOG) */
} CorvalaSimBoard;

/*
 * Replaces the rack. Allowed only while the library is closed; the boards' output state
 * starts dark and blank. Returns non-zero (and keeps the old rack) when open or on bad input.
 */
int CorvalaSim_DefineRack(const CorvalaSimBoard *boards, size_t count);

/*
 * Back to the start: library closed (delivery thread joined), default rack, output state
 * cleared, failures and journal emptied, analog drift on.
 */
void CorvalaSim_Reset(void);

/* Number of boards in the rack and a copy of board index i (identifier stays owned by the library until the rack changes). */
size_t CorvalaSim_BoardCount(void);
int CorvalaSim_GetBoard(size_t index, CorvalaSimBoard *board);

/* The next call of op fails with code (once). code 0 cancels. */
void CorvalaSim_FailNext(CorvalaSimOp op, CorvalaResult code);
/* Every call of op fails with code until cleared with code 0. */
void CorvalaSim_FailAlways(CorvalaSimOp op, CorvalaResult code);
/* Cancels every injected failure. */
void CorvalaSim_ClearFailures(void);

/*
 * Queues a switch event of the board(s) bound under handle for the delivery thread. It is
 * delivered only while that board's callback is enabled. Returns non-zero when the library is
 * not open or no bound board has that handle.
 */
int CorvalaSim_EmitSwitch(CorvalaHandle handle, int32_t switchNumber, int32_t direction);
/*
 * Queues count events on handle: switch numbers cycle through the board's First..Last and
 * directions alternate pressed/released, starting with switch First pressed.
 */
int CorvalaSim_EmitBurst(CorvalaHandle handle, size_t count);
/* Blocks until every queued event has been delivered or dropped. */
void CorvalaSim_WaitIdle(void);

/* Output state of the board at rack index. Each returns non-zero for a bad index/channel. */
int CorvalaSim_GetLed(size_t board, int32_t led, int *on);
int CorvalaSim_GetDigit(size_t board, int32_t digit, char *character, int *decimalPoint);
int CorvalaSim_GetDataline(size_t board, int32_t line, int *on);
int CorvalaSim_GetBrightness(size_t board, int32_t *level);
int CorvalaSim_GetAnalog(size_t board, int32_t *value);
/* Sets the analog value and stops its drift for that board. */
int CorvalaSim_SetAnalog(size_t board, int32_t value);
/* Feature enables as bits: 1 switch callback, 2 LED, 4 7-segment, 8 analog, 16 brightness. */
int CorvalaSim_GetEnabled(size_t board, uint32_t *enabledBits);
/* 1 when the library is open. */
int CorvalaSim_IsOpen(void);

/* One recorded call of a device operation, in call order. */
typedef struct CorvalaSimCall {
  CorvalaSimOp op;
  CorvalaHandle handle; /* 0 for calls without a handle */
  int32_t arg1;         /* channel, enable, level, first digit or analog channel; else 0 */
  int32_t arg2;         /* on/off as 0/1 for LED and data line; else 0 */
  char text[64];        /* identifier for Bind, digit text for 7Segment_Display ("(null)" for null), else "" */
  CorvalaResult result; /* what the call returned */
} CorvalaSimCall;

/* Number of journal entries and a copy of entry i. */
size_t CorvalaSim_JournalCount(void);
int CorvalaSim_JournalEntry(size_t index, CorvalaSimCall *call);
/* Empties the journal (the rack and its state stay). */
void CorvalaSim_ClearJournal(void);
/* Turns recording of calls on (default) or off, e.g. for benchmarks. */
void CorvalaSim_SetJournaling(int on);

#ifdef __cplusplus
}
#endif

#endif /* CORVALA_SIM_H */
