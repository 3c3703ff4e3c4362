/*
 * CorvalaSimConstants.h - the numbers the simulated library and its panels agree on.
 *
 * Result codes, rack limits and feature-enable bits of the simulated library. Its control
 * interface (CorvalaSim.h) and the panel protocol both take them from here, so a panel knows
 * them without seeing the control interface. Macros only: C and C++ include it alike.
 */
#ifndef CORVALA_SIM_CONSTANTS_H
#define CORVALA_SIM_CONSTANTS_H

/* Result codes the simulated library answers with. */
#define CORVALA_SIM_ERR_NOT_OPEN 1         /* a call before Corvala_OpenControllers_std */
#define CORVALA_SIM_ERR_UNKNOWN_BOARD 2    /* identifier or handle names no board */
#define CORVALA_SIM_ERR_NOT_BOUND 3        /* the board is not bound */
#define CORVALA_SIM_ERR_NULL_POINTER 4     /* a required pointer was null */
#define CORVALA_SIM_ERR_BUFFER_TOO_SMALL 5 /* device list does not fit; size says what does */
#define CORVALA_SIM_ERR_OUT_OF_RANGE 6     /* channel outside the board's First..Last */
#define CORVALA_SIM_ERR_NOT_ENABLED 7      /* the feature was not enabled */
#define CORVALA_SIM_ERR_NO_FEATURE 8       /* the board has no such channel kind */
#define CORVALA_SIM_ERR_UNPLUGGED 9        /* the board's cable is pulled */
#define CORVALA_SIM_ERR_RACK_FILE 10       /* the rack file could not be read or is invalid */
#define CORVALA_SIM_ERR_BUSY 11            /* not allowed while the library is open */
#define CORVALA_SIM_ERR_BAD_VALUE 12       /* a value outside what the board or rack accepts */

/* The analog input's top value (a 10-bit converter). */
#define CORVALA_SIM_ANALOG_MAX 1023

/* The largest rack the library accepts, from a rack file or CorvalaSim_DefineRack: this many
 * boards, and this many channels with state (LEDs, switches, digits, data lines) on all of them
 * together, e.g. 256 boards of 65536 channels of each kind. A panel is shown every such rack. */
#define CORVALA_SIM_MAX_BOARDS 4096
#define CORVALA_SIM_MAX_RACK_CHANNELS 67108864

/* Longest board identifier, in characters: what a rack file may name and a panel is sent. */
#define CORVALA_SIM_MAX_IDENTIFIER 63

/* Kinds of the controls a rack file may group a board's switches into. The library still
 * reports each of their switches as a plain switch event. */
#define CORVALA_SIM_CONTROL_ENCODER 1  /* two contacts, A and B, in quadrature */
#define CORVALA_SIM_CONTROL_SELECTOR 2 /* N positions, one switch each, one closed at a time */
#define CORVALA_SIM_CONTROL_TOGGLE 3   /* three positions: two switches, never both closed */

/* The most positions of a selector, the longest control name (in characters), and the most
 * detents one turn of an encoder asks for either way. */
#define CORVALA_SIM_MAX_CONTROL_SWITCHES 64
#define CORVALA_SIM_MAX_CONTROL_NAME 31
#define CORVALA_SIM_MAX_TURN_DETENTS 100000

/* Feature enables of a board as CorvalaSim_GetEnabled reports them, one bit each. */
#define CORVALA_SIM_ENABLED_SWITCH_CALLBACK 1u
#define CORVALA_SIM_ENABLED_LED 2u
#define CORVALA_SIM_ENABLED_7SEGMENT 4u
#define CORVALA_SIM_ENABLED_ANALOG 8u
#define CORVALA_SIM_ENABLED_BRIGHTNESS 16u
#define CORVALA_SIM_ENABLED_ALL 0x1Fu

#endif /* CORVALA_SIM_CONSTANTS_H */
