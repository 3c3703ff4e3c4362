// A board's control on a Win32 card: a child window that paints a knob (encoder), a rotary
// switch with its positions (selector) or a three-position lever (toggle) as the Qt card's
// ControlFace does, from PanelControls.h, and turns the wheel, the keys and clicks into what
// they ask of the console. It shows the position the library reports and never moves itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "PanelControls.h"

class ControlFace {
 public:
  using Asked = std::function<void(const PanelControlAsk&)>;

  // A hidden child of parent; asked runs on the UI thread for every ask.
  ControlFace(HWND parent, const PanelControlInfo& control, Asked asked);
  ~ControlFace();
  ControlFace(const ControlFace&) = delete;
  ControlFace& operator=(const ControlFace&) = delete;

  HWND Handle() const { return hwnd_; }
  const PanelControlInfo& Control() const { return control_; }
  std::int32_t Position() const { return position_; }
  void SetPosition(std::int32_t position);
  // The face inside the window's client area (the window is placed at the face's size).
  PanelRect Face() const;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Ask(const std::optional<PanelControlAsk>& ask);
  void Paint(HDC dc);
  void Click(int x, int y);

  HWND hwnd_ = nullptr;
  PanelControlInfo control_;
  Asked asked_;
  std::int32_t position_ = 0;
  PanelWheelNotches wheel_;
};
