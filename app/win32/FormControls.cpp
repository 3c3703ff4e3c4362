/*
 * Turns each row of the designer's control table into a Win32 child window: ClassOf picks its
 * window class, StyleOf and ExStyleOf its styles, and CreateFormControl makes it at zero size.
 * FormFonts makes one font for each distinct row height at a DPI, besides the form's own.
 * LayOutFormControls then gives every control its font and its scaled place, pairing rows and
 * controls by index.
 */
#include "FormControls.h"

#include <string>

#include "Dpi.h"
#include "LogMemo.h"
#include "WideText.h"

namespace {

const wchar_t* ClassOf(const ControlDesign& design) {
  // The event log takes lines faster than an edit can hold them: the memo made for it.
  if (design.role == ControlRole::EventLog) return kLogMemoClass;
  switch (design.kind) {
    case ControlKind::List:
      return L"LISTBOX";
    case ControlKind::Memo:
    case ControlKind::Edit:
      return L"EDIT";
    case ControlKind::Button:
      return L"BUTTON";
    case ControlKind::Label:
      return L"STATIC";
  }
  // Reached only for a kind value outside the enumerators; such a row becomes a plain label.
  return L"STATIC";
}

DWORD StyleOf(const ControlDesign& design) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  switch (design.kind) {
    case ControlKind::List:
      // Exactly as high as laid out, not rounded to whole lines.
      return style | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    case ControlKind::Memo:
      style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL;
      if (design.scrollBars == ScrollBars::Vertical) style |= WS_VSCROLL;
      // A memo without scroll bars keeps its lines unwrapped, so that its lines are the
      // event log's lines (the log is trimmed by them).
      else
        style |= ES_AUTOHSCROLL;
      return style;
    case ControlKind::Edit:
      return style | WS_TABSTOP | ES_AUTOHSCROLL;
    case ControlKind::Button:
      return style | WS_TABSTOP | BS_PUSHBUTTON;
    case ControlKind::Label:
      // An ampersand in a label's text is shown as it is, not taken as an access key.
      return style | SS_LEFT | SS_NOPREFIX;
  }
  return style;
}

DWORD ExStyleOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::List:
    case ControlKind::Memo:
    case ControlKind::Edit:
      return WS_EX_CLIENTEDGE;
    case ControlKind::Button:
    case ControlKind::Label:
      return 0;
  }
  return 0;
}

// A negative height asks CreateFontW for that character height without internal leading;
// ScaleForDpi turns the design height into pixels at dpi.
HFONT DesignerFont(int designHeight, UINT dpi) {
  return CreateFontW(-ScaleForDpi(designHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, FromAnsi(kForm1Design.fontFamily).c_str());
}

// The width of a one-line text in a font, in pixels.
int TextWidth(HWND window, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(window);
  if (dc == nullptr) return 0;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

}  // namespace

FormFonts::FormFonts(std::span<const ControlDesign> designs, UINT dpi)
    : form_(DesignerFont(kForm1Design.fontHeight, dpi)) {
  // Only heights above zero get a font of their own, made once however many rows share that
  // height.
  for (const ControlDesign& design : designs)
    if (design.fontHeight > 0 && !byHeight_.contains(design.fontHeight))
      byHeight_.emplace(design.fontHeight, UniqueFont(DesignerFont(design.fontHeight, dpi)));
}

HFONT FormFonts::For(const ControlDesign& design) const {
  const auto own = byHeight_.find(design.fontHeight);
  // A row whose height has no font of its own, such as zero, shares the form's font.
  return own != byHeight_.end() ? own->second.Get() : form_.Get();
}

HWND CreateFormControl(HWND parent, const ControlDesign& design, int id) {
  // Made at the origin with zero size until LayOutFormControls places it; the identifier travels
  // in the HMENU argument, as for any child window.
  return CreateWindowExW(ExStyleOf(design.kind), ClassOf(design), FromAnsi(design.text).c_str(),
                         StyleOf(design), 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

void LayOutFormControls(std::span<const ControlDesign> designs, std::span<const HWND> controls,
                        const FormFonts& fonts, UINT dpi) {
  // Only as many pairs as the shorter span holds are laid out; surplus rows or controls are left
  // as they are.
  for (std::size_t i = 0; i < designs.size() && i < controls.size(); ++i) {
    const ControlDesign& design = designs[i];
    HWND control = controls[i];
    HFONT font = fonts.For(design);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // A row without a width is as wide as its text; that measure is already in pixels at dpi,
    // because the font was made for dpi, so it is not scaled again.
    const int width = design.width > 0 ? ScaleForDpi(design.width, dpi)
                                       : TextWidth(control, font, FromAnsi(design.text));
    SetWindowPos(control, nullptr, ScaleForDpi(design.left, dpi), ScaleForDpi(design.top, dpi),
                 width, ScaleForDpi(design.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
