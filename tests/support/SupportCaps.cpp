/*
 * Builds a capability record by chaining CapsBuilder calls, numbering each kind's channels from
 * zero.
 */
#include "SupportCaps.h"

BOARDCAPS MakeCaps(int leds, int switches, int digits, int datalines, const char* type,
                   const char* date) {
  // With's default first is 0, so 8 LEDs span 0..7 and 0 datalines give last -1.
  return CapsBuilder()
      .With(ChannelKind::Led, leds)
      .With(ChannelKind::Switch, switches)
      .With(ChannelKind::SevenSegment, digits)
      .With(ChannelKind::Dataline, datalines)
      .Type(type)
      .Date(date)
      .Build();
}
