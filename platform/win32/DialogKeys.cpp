/*
 * Gives an ordinary window a dialog's keyboard. HandleDialogKey filters queued messages for form's
 * controls, and MoveDialogFocus walks the tab order. DialogFocus::Handle, called from the window
 * procedure, remembers the focused child on deactivation and restores it on activation.
 */
#include "DialogKeys.h"

namespace {

bool IsPushButton(HWND window) {
  wchar_t name[16] = {};
  if (GetClassNameW(window, name, 16) == 0) return false;
  return lstrcmpiW(name, L"BUTTON") == 0 &&
         (GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
}

}  // namespace

bool HandleDialogKey(HWND form, MSG& msg) {
  // Messages for other windows are declined, so the caller dispatches them.
  if (form == nullptr || (msg.hwnd != form && !IsChild(form, msg.hwnd))) return false;
  // Enter presses the focused button. A window that is not a dialog has no default button,
  // so the dialog keys alone would send IDOK instead.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && IsPushButton(msg.hwnd)) {
    SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  return IsDialogMessageW(form, &msg) != FALSE;
}

void MoveDialogFocus(HWND form, bool previous) {
  HWND focus = GetFocus();
  HWND next = GetNextDlgTabItem(form, IsChild(form, focus) ? focus : nullptr, previous);
  if (next == nullptr) return;
  // Edit-like controls report DLGC_HASSETSEL; a single-line one gets all of its text selected.
  if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0 &&
      (GetWindowLongPtrW(next, GWL_STYLE) & ES_MULTILINE) == 0)
    SendMessageW(next, EM_SETSEL, 0, -1);
  SetFocus(next);
}

bool DialogFocus::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NEXTDLGCTL) {
    // A nonzero LOWORD(lParam) makes wParam the control to focus; otherwise a nonzero wParam means
    // move to the previous control.
    if (LOWORD(lParam) != 0)
      SetFocus(reinterpret_cast<HWND>(wParam));
    else
      MoveDialogFocus(window, wParam != 0);
    return true;
  }
  if (message != WM_ACTIVATE) return false;
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    focusWhenInactive_ = IsChild(window, focus) ? focus : nullptr;
    return false;
  }
  // IsWindow skips a control that was destroyed while the window was inactive.
  if (focusWhenInactive_ != nullptr && IsWindow(focusWhenInactive_)) {
    SetFocus(focusWhenInactive_);
    return true;
  }
  if (fallback_ != nullptr && (GetFocus() == nullptr || !IsChild(window, GetFocus()))) {
    SetFocus(fallback_);
    return true;
  }
  return false;
}
