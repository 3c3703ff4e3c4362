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
 *
 * How the device operations behave over the rack:
 * - Two boards may share a handle. An operation on that handle acts on every bound board with
 *   it, all or nothing: when any of them refuses (channel out of its range, feature not
 *   enabled, unplugged) the call changes nothing. Corvala_GetBoardInfo_std and
 *   Corvala_Analog_GetValue_std read the first of them.
 * - Checks, in this order: injected failure, library open, null pointer, handle known, board
 *   bound, board plugged, board has the channel kind (Count > 0 and First <= Last), feature
 *   enabled, channel in First..Last. The four feature enables succeed on any bound board.
 * - Corvala_7Segment_Display_std writes one character a digit from digit first on and clears
 *   that digit's decimal point; a '.' right after a character written by the same call sets
 *   that digit's decimal point, any other '.' takes a digit of its own (blank with its point).
 *   Digits not reached keep what they showed. A blank digit reads as ' '.
 * - Unbinding (and closing) turns the board's enables and switch callback off; its outputs
 *   keep their last state until the rack is redefined or reset.
 * - The analog input reads 0..CORVALA_SIM_ANALOG_MAX. It holds at the rack's analogValue (512
 *   on the default rack's boards) until CorvalaSim_SetAnalog or the panel moves it, and holds
 *   there. Only a rack file's board with "analog": {"sweep": true} sweeps slowly up and down
 *   (about 8 s from 0 to the top) from its value, until it is set. A rack file's jitter
 *   scatters every read around either.
 * - Switch events of all boards are delivered one at a time, in the order they were queued;
 *   the events of an encoder's turn or a make-before-break each wait for their time.
 */
#ifndef CORVALA_SIM_H
#define CORVALA_SIM_H

#include <stddef.h>
#include <stdint.h>

#include "CorvalaAPI.h"
#include "CorvalaSimConstants.h"

/* Export marker of the control functions: visible from the library, plain declarations elsewhere.
 */
#define CORVALA_SIM_EXPORT CORVALA_EXPORT

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes (CORVALA_SIM_ERR_*), rack limits (CORVALA_SIM_MAX_*, CORVALA_SIM_ANALOG_MAX)
 * and feature-enable bits (CORVALA_SIM_ENABLED_*) are in CorvalaSimConstants.h. */

/* The operations, for failure injection and the journal: CORVALA_SIM_OP_<TAG> in the order of
 * CORVALA_OPERATIONS, from 0. */
#define CORVALA_SIM_OP_(Name, Member, TAG) CORVALA_SIM_OP_##TAG,
typedef enum CorvalaSimOp { CORVALA_OPERATIONS(CORVALA_SIM_OP_) CORVALA_SIM_OP_COUNT } CorvalaSimOp;
#undef CORVALA_SIM_OP_

/* One virtual board of a rack. */
typedef struct CorvalaSimBoard {
  const char* identifier; /* NUL-terminated, copied */
  CorvalaHandle handle;   /* what Corvala_Bind_std writes; two boards may share one */
  BOARDCAPS caps;         /* what Corvala_GetBoardInfo_std returns */
  int32_t analogValue;    /* where the analog input holds (only with CORVALA_FEATURE_ANALOG) */
} CorvalaSimBoard;

/*
 * Replaces the rack. Allowed only while the library is closed; the boards' output state
 * starts dark and blank. Returns non-zero (and keeps the old rack) when open
 * (CORVALA_SIM_ERR_BUSY) or on bad input: boards or an identifier null
 * (CORVALA_SIM_ERR_NULL_POINTER); handle 0, an identifier given twice, an analogValue outside
 * 0..CORVALA_SIM_ANALOG_MAX, more than 65536 channels of one kind, more than CORVALA_SIM_MAX_BOARDS
 * boards or more than CORVALA_SIM_MAX_RACK_CHANNELS channels in all (CORVALA_SIM_ERR_BAD_VALUE).
 */
CORVALA_SIM_EXPORT int CorvalaSim_DefineRack(const CorvalaSimBoard* boards, size_t count);

/*
 * Back to the start: library closed (delivery thread joined), default rack, output state
 * cleared, failures and journal emptied, analog inputs back at their values, the panel endpoint's
 * patience its own.
 */
CORVALA_SIM_EXPORT void CorvalaSim_Reset(void);

/* Number of boards in the rack and a copy of board index i (identifier stays owned by the library
 * until the rack changes). */
CORVALA_SIM_EXPORT size_t CorvalaSim_BoardCount(void);
CORVALA_SIM_EXPORT int CorvalaSim_GetBoard(size_t index, CorvalaSimBoard* board);

/* The next call of op fails with code (once). code 0 cancels. */
CORVALA_SIM_EXPORT void CorvalaSim_FailNext(CorvalaSimOp op, CorvalaResult code);
/* Every call of op fails with code until cleared with code 0. */
CORVALA_SIM_EXPORT void CorvalaSim_FailAlways(CorvalaSimOp op, CorvalaResult code);
/* Cancels every injected failure. */
CORVALA_SIM_EXPORT void CorvalaSim_ClearFailures(void);

/*
 * Queues a switch event of the first board bound under handle for the delivery thread; the
 * callback is called once, with that handle. It is delivered only while that board's callback
 * is enabled and the board is plugged. Returns non-zero when the library is not open, no bound
 * board has that handle, the board is unplugged, switchNumber is outside the board's switch
 * range or direction is neither CORVALA_SWITCH_PRESSED nor CORVALA_SWITCH_RELEASED.
 */
CORVALA_SIM_EXPORT int CorvalaSim_EmitSwitch(CorvalaHandle handle, int32_t switchNumber,
                                             int32_t direction);
/*
 * Queues count events on handle as one queue entry: switch numbers cycle through the board's
 * First..Last and directions alternate pressed/released, starting with switch First pressed.
 * Event k (from 0) is switch First + (k / 2) % (Last - First + 1), pressed for even k and
 * released for odd k: each switch is pressed and released in turn. Same checks as
 * CorvalaSim_EmitSwitch; count 0 queues nothing.
 */
CORVALA_SIM_EXPORT int CorvalaSim_EmitBurst(CorvalaHandle handle, size_t count);
/* Blocks until every queued event has been delivered or dropped (returns at once when called
 * from inside a switch callback). */
CORVALA_SIM_EXPORT void CorvalaSim_WaitIdle(void);

/* Output state of the board at rack index. Each returns non-zero for a bad index/channel. */
CORVALA_SIM_EXPORT int CorvalaSim_GetLed(size_t board, int32_t led, int* on);
CORVALA_SIM_EXPORT int CorvalaSim_GetDigit(size_t board, int32_t digit, char* character,
                                           int* decimalPoint);
CORVALA_SIM_EXPORT int CorvalaSim_GetDataline(size_t board, int32_t line, int* on);
CORVALA_SIM_EXPORT int CorvalaSim_GetBrightness(size_t board, int32_t* level);
CORVALA_SIM_EXPORT int CorvalaSim_GetAnalog(size_t board, int32_t* value);
/* Sets the analog value of that board, where it holds (a sweep stops). */
CORVALA_SIM_EXPORT int CorvalaSim_SetAnalog(size_t board, int32_t value);
/* Feature enables as CORVALA_SIM_ENABLED_* bits. */
CORVALA_SIM_EXPORT int CorvalaSim_GetEnabled(size_t board, uint32_t* enabledBits);
/* 1 when the library is open. */
CORVALA_SIM_EXPORT int CorvalaSim_IsOpen(void);

/*
 * Pulls (unplugged 1) or plugs back (0) the cable of the board at rack index. An unplugged
 * board stays in the device list, but Corvala_Bind_std of its identifier and every call on its
 * handle return CORVALA_SIM_ERR_UNPLUGGED without effect, and none of its switch events is
 * delivered (queued ones are dropped). It keeps whether it was bound and its output state.
 */
CORVALA_SIM_EXPORT int CorvalaSim_SetUnplugged(size_t board, int unplugged);
/* 1 when the board at rack index is unplugged, 0 when plugged, -1 for a bad index. */
CORVALA_SIM_EXPORT int CorvalaSim_IsUnplugged(size_t board);
/*
 * A switch of the board at rack index changes: queues the event like CorvalaSim_EmitSwitch
 * (same checks: library open, board plugged, switch in range, direction 0 or 1). Delivered to
 * the board's callback with the board's handle when its callback is enabled.
 */
CORVALA_SIM_EXPORT int CorvalaSim_PressSwitch(size_t board, int32_t switchNumber,
                                              int32_t direction);
/*
 * A counter that grows with every change of what the rack shows or accepts: outputs, enables,
 * bind and unbind, unplugging, a set analog value, a control turned or moved, open and close,
 * a new rack. Cheap to poll.
 */
CORVALA_SIM_EXPORT uint64_t CorvalaSim_StateVersion(void);

/* One recorded call of a device operation, in call order. */
typedef struct CorvalaSimCall {
  CorvalaSimOp op;
  CorvalaHandle handle; /* 0 for calls without a handle */
  int32_t arg1;         /* channel, enable, level, first digit or analog channel; else 0 */
  int32_t arg2;         /* on/off as 0/1 for LED and data line; else 0 */
  char text[64]; /* identifier for Bind, digit text for 7Segment_Display ("(null)" for null), else
                    "" */
  CorvalaResult result; /* what the call returned */
} CorvalaSimCall;

/* Number of journal entries and a copy of entry i. The journal keeps the latest 1,000,000
 * calls; older ones are dropped, so a long run does not grow without bound. */
CORVALA_SIM_EXPORT size_t CorvalaSim_JournalCount(void);
CORVALA_SIM_EXPORT int CorvalaSim_JournalEntry(size_t index, CorvalaSimCall* call);
/* Empties the journal (the rack and its state stay). */
CORVALA_SIM_EXPORT void CorvalaSim_ClearJournal(void);
/* Turns recording of calls on (default) or off, e.g. for benchmarks. */
CORVALA_SIM_EXPORT void CorvalaSim_SetJournaling(int on);

/*
 * Controls: a rack file may group a board's switches into encoders, selectors and
 * three-position toggles (CORVALA_SIM_CONTROL_*), with faults of their own. The device
 * operations know nothing of them: turning a control queues plain switch events of its
 * switches, with its faults applied, through the same delivery as every other event, in order.
 */
typedef struct CorvalaSimControl {
  char name[CORVALA_SIM_MAX_CONTROL_NAME + 1]; /* NUL-terminated, unique on its board */
  int32_t kind;                                /* CORVALA_SIM_CONTROL_* */
  int32_t switchCount; /* encoder 2 (A, B); toggle 2 (first, second); selector its positions */
  int32_t switches[CORVALA_SIM_MAX_CONTROL_SWITCHES]; /* the switch numbers, in that order */
  int32_t transitionsPerDetent;                       /* encoder: 1, 2 or 4; otherwise 0 */
  int32_t closedDirection; /* the direction value a closed contact reports */
  /* Encoder: detents turned since open, clockwise positive. Selector: position from 0, in
   * the order of switches. Toggle: 0 first switch closed, 1 middle (both open), 2 second
   * switch closed. */
  int32_t position;
} CorvalaSimControl;

/* Number of controls of the board at rack index (0 for a bad index) and a copy of control i
 * (CORVALA_SIM_ERR_BAD_VALUE for a bad i). Controls come from rack files only; every open puts
 * them back where the rack's closed switches put them. */
CORVALA_SIM_EXPORT size_t CorvalaSim_ControlCount(size_t board);
CORVALA_SIM_EXPORT int CorvalaSim_GetControl(size_t board, size_t control, CorvalaSimControl* out);
/*
 * Turns an encoder of the board at rack index by detents (negative: counter-clockwise) at
 * detentsPerSecond (1 to 1000): its transitions are queued at that pace, with its faults
 * applied (docs/rack-files.md). Returns at once: the turn starts now, or when the turns and
 * moves queued before it end, and the delivery thread delivers each transition when it falls
 * due, without holding the library's lock meanwhile; events queued after the turn come after
 * it (CorvalaSim_WaitIdle waits for the whole turn). The position and the encoder's switches
 * change at once, and the state version with them. Same checks as CorvalaSim_PressSwitch;
 * CORVALA_SIM_ERR_BAD_VALUE for a control that is no encoder, detents beyond
 * CORVALA_SIM_MAX_TURN_DETENTS or a rate out of range. 0 detents queue nothing. On a board
 * whose switch events are off the encoder still turns, but nothing is queued.
 */
CORVALA_SIM_EXPORT int CorvalaSim_TurnEncoder(size_t board, size_t control, int32_t detents,
                                              uint32_t detentsPerSecond);
/*
 * Moves a selector or a toggle of the board at rack index to position (see CorvalaSimControl):
 * the switch of the old position opens and that of the new one closes, with the control's
 * faults applied, queued like a turn (after the moves queued before it; only a
 * make-before-break's overlap takes time). Same checks as CorvalaSim_PressSwitch;
 * CORVALA_SIM_ERR_BAD_VALUE for an encoder or a position out of range. Moving to where it is
 * queues nothing and changes nothing.
 */
CORVALA_SIM_EXPORT int CorvalaSim_SetPosition(size_t board, size_t control, int32_t position);

/* How long, in milliseconds, the panel endpoint keeps a panel that stopped reading before it
 * drops it (3000 unless set; 0 restores that, as CorvalaSim_Reset does): for a test that holds a
 * panel back on purpose for longer than that on a loaded machine. */
CORVALA_SIM_EXPORT void CorvalaSim_SetPanelPatience(uint32_t milliseconds);

#ifdef __cplusplus
}
#endif

#endif /* CORVALA_SIM_H */
