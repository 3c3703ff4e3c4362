/*
 * Chooses the screen that shares the most area with the frame, then fits the frame into that
 * screen one axis at a time.
 */
#include "ScreenPlace.h"

#include <algorithm>

namespace {

long long Overlap(const ScreenRect& a, const ScreenRect& b) {
  const long long width = std::min(a.Right(), b.Right()) - std::max(a.left, b.left);
  const long long height = std::min(a.Bottom(), b.Bottom()) - std::max(a.top, b.top);
  // Rectangles that are apart or only touch at an edge give a non-positive side, so they count as
  // no overlap.
  return width > 0 && height > 0 ? width * height : 0;
}

// One side: the length cut to the screen's, then the start moved in by as little as it takes.
void Fit(int& start, int& length, int screenStart, int screenLength) {
  length = std::min(length, screenLength);
  // E.g. screen at 0 with width 1920, frame at 1800 with width 400: clamp(1800, 0, 1520) gives
  // 1520.
  start = std::clamp(start, screenStart, screenStart + screenLength - length);
}

}  // namespace

ScreenRect PlaceOnScreen(const ScreenRect& frame, std::span<const ScreenRect> screens) {
  if (screens.empty()) return frame;
  const ScreenRect* best = &screens.front();
  long long most = 0;
  for (const ScreenRect& screen : screens) {
    const long long overlap = Overlap(frame, screen);
    // The strict comparison keeps the earlier screen on a tie, and keeps the first screen when
    // nothing overlaps.
    if (overlap > most) {
      most = overlap;
      best = &screen;
    }
  }
  ScreenRect placed = frame;
  Fit(placed.left, placed.width, best->left, best->width);
  Fit(placed.top, placed.height, best->top, best->height);
  return placed;
}
