// Where a window goes so that it is on a screen: the rule both toolkits' windows follow when
// they open, or when a -geometry put them somewhere, without a window of their own.
#pragma once

#include <span>

// A rectangle in the desktop's pixels; right and bottom are one past it.
struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The window's frame moved (and, when larger, cut) to lie wholly in one screen's work area:
// the one that holds most of it, or the primary (the first) when it touches none. A frame
// already inside its screen is kept as it is; no screens at all keep it too.
ScreenRect PlaceOnScreen(const ScreenRect& frame, std::span<const ScreenRect> screens);
