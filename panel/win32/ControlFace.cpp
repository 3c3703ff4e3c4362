/*
 * Implements the Win32 control face as a child window of its own class. Proc binds each window to
 * its ControlFace through GWLP_USERDATA, and Handle turns paint, focus, click, wheel and key
 * messages into the calls here. Input never changes position_: Click, the wheel and the keys each
 * build an optional PanelControlAsk from the current position with the PanelControls.h helpers,
 * and Ask hands it to the owner's callback. Only SetPosition changes what is shown, setting the
 * window text for screen readers and repainting. Paint draws the knob, dial or lever at the
 * DPI-scaled face size, centred in the client area.
 */
#include "ControlFace.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "Dpi.h"
#include "WideText.h"
#include "WinHandles.h"
#include "WindowClass.h"
#include "WindowProcGuard.h"

namespace {

constexpr wchar_t kFaceClass[] = L"CorvalaPanelControl";

COLORREF Rgb(PanelColor color) {
  return RGB(color.red, color.green, color.blue);
}

// Keys outside this set give nullopt, so Handle leaves them to DefWindowProcW; Tab is not among
// them and still moves the dialog focus.
std::optional<PanelControlKey> KeyOf(WPARAM key) {
  switch (key) {
    case VK_LEFT:
      return PanelControlKey::Left;
    case VK_RIGHT:
      return PanelControlKey::Right;
    case VK_UP:
      return PanelControlKey::Up;
    case VK_DOWN:
      return PanelControlKey::Down;
    case VK_PRIOR:
      return PanelControlKey::PageUp;
    case VK_NEXT:
      return PanelControlKey::PageDown;
    case VK_HOME:
      return PanelControlKey::Home;
    case VK_END:
      return PanelControlKey::End;
    default:
      return std::nullopt;
  }
}

void Disc(HDC dc, PanelPoint centre, int radius, COLORREF fill, COLORREF edge) {
  // The brush and pen are declared before their SelectedObject guards, so the guards go out of
  // scope first and put the old objects back before the new ones are deleted.
  const UniqueBrush brush(CreateSolidBrush(fill));
  const UniquePen pen(CreatePen(PS_SOLID, 1, edge));
  const SelectedObject useBrush(dc, brush.Get());
  const SelectedObject usePen(dc, pen.Get());
  // Ellipse leaves out the right and bottom edges, hence the +1: the disc spans 2 * radius + 1
  // pixels with centre in the middle.
  Ellipse(dc, centre.x - radius, centre.y - radius, centre.x + radius + 1, centre.y + radius + 1);
}

void Line(HDC dc, PanelPoint from, PanelPoint to, int width, COLORREF colour) {
  const UniquePen pen(CreatePen(PS_SOLID, width, colour));
  const SelectedObject usePen(dc, pen.Get());
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

PanelPoint Centre(const PanelRect& r) {
  return {r.left + r.width / 2, r.top + r.height / 2};
}

}  // namespace

ControlFace::ControlFace(HWND parent, const PanelControlInfo& control, Asked asked)
    : control_(control), asked_(std::move(asked)) {
  RegisterWindowClass({.name = kFaceClass, .procedure = &ControlFace::Proc, .style = CS_DBLCLKS});
  // Zero-sized and without WS_VISIBLE: it stays hidden until its owner places and shows it. this
  // reaches Proc as the creation parameter.
  hwnd_ = CreateWindowExW(0, kFaceClass, L"", WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                          parent, nullptr, GetModuleHandleW(nullptr), this);
  // Sets the first window text and paints position 0 until the owner passes the reported position.
  SetPosition(0);
}

ControlFace::~ControlFace() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

PanelRect ControlFace::Face() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  // Recomputed on each call from the control's kind and the window's current DPI, so a DPI change
  // shows on the next paint or click.
  const PanelCellSize size =
      PanelControlFaceSize(control_.kind, PanelScale(static_cast<int>(WindowDpi(hwnd_))));
  // Centred in the client area: a 100 x 80 client with a 60 x 60 face gives left 20, top 10.
  return {(client.right - size.width) / 2, (client.bottom - size.height) / 2, size.width,
          size.height};
}

void ControlFace::SetPosition(std::int32_t position) {
  position_ = position;
  // What a screen reader reads as its text: where it stands.
  SetWindowTextW(hwnd_, FromAnsi(PanelControlValue(control_, position_)).c_str());
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void ControlFace::Ask(const std::optional<PanelControlAsk>& ask) {
  if (!ask || !asked_) return;
  // What it asks may take the cards, this face with them, away: the call runs on a copy.
  const Asked asked = asked_;
  asked(*ask);
}

void ControlFace::Click(int x, int y) {
  const PanelRect face = Face();
  switch (control_.kind) {
    case CORVALA_SIM_CONTROL_SELECTOR:
      return Ask(PanelControlClickAsk(
          control_, position_, PanelDialPositionAt(face, PanelControlPositions(control_), x, y)));
    case CORVALA_SIM_CONTROL_TOGGLE:
      return Ask(PanelControlClickAsk(control_, position_, PanelTogglePositionAt(face, x, y)));
    default:
      return;  // a knob turns by the wheel, the keys and its spin buttons
  }
}

void ControlFace::Paint(HDC dc) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The whole client area is filled here, because WM_ERASEBKGND is answered without erasing.
  const UniqueBrush background(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
  FillRect(dc, &client, background.Get());
  const PanelControlColors colours = PanelControlColor();
  const PanelRect face = Face();
  const PanelPoint centre = Centre(face);
  // Taken from the shorter side, so the face fits a rectangle; the knob's disc sits 2 pixels
  // inside it to keep its edge in view.
  const int radius = std::min(face.width, face.height) / 2;
  switch (control_.kind) {
    case CORVALA_SIM_CONTROL_ENCODER:
      Disc(dc, centre, radius - 2, Rgb(colours.body), Rgb(colours.edge));
      Line(dc, centre, PanelKnobPointer(face, position_), 3, Rgb(colours.mark));
      break;
    case CORVALA_SIM_CONTROL_SELECTOR: {
      const std::int32_t positions = PanelControlPositions(control_);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, Rgb(colours.label));
      const SelectedObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
      for (std::int32_t i = 0; i < positions; ++i) {
        // The current position's dot is drawn larger and lit; every other dot is small and
        // edge-coloured.
        const bool here = i == position_;
        Disc(dc, PanelDialPoint(face, i, positions), here ? 5 : 3,
             Rgb(here ? colours.lit : colours.edge), Rgb(colours.edge));
        // Past a dozen the numbers would overlap; the value line still says where it is.
        if (positions <= 12) {
          const PanelPoint at = PanelDialLabelPoint(face, i, positions);
          RECT label{at.x - 8, at.y - 7, at.x + 8, at.y + 7};
          DrawTextW(dc, FromAnsi(PanelPositionLabel(control_, i)).c_str(), -1, &label,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
      }
      // The hub is drawn after the dots and labels, and the pointer after the hub, so the pointer
      // runs from the hub's centre over it.
      Disc(dc, centre, radius * 2 / 5, Rgb(colours.body), Rgb(colours.edge));
      Line(dc, centre, PanelDialPoint(face, position_, positions), 3, Rgb(colours.mark));
      break;
    }
    case CORVALA_SIM_CONTROL_TOGGLE: {
      const UniqueBrush slot(CreateSolidBrush(Rgb(colours.slot)));
      const UniquePen edge(CreatePen(PS_SOLID, 2, Rgb(colours.edge)));
      {
        const SelectedObject useBrush(dc, slot.Get());
        const SelectedObject usePen(dc, edge.Get());
        // The inner block puts the slot's brush and pen back before Line and Disc select their
        // own.
        RoundRect(dc, face.left, face.top, face.Right(), face.Bottom(), 12, 12);
      }
      const PanelRect knob = PanelToggleKnob(face, position_);
      Line(dc, centre, Centre(knob), 3, Rgb(colours.mark));
      // The middle position (1) uses the body colour; either end is lit.
      Disc(dc, Centre(knob), knob.width / 2, Rgb(position_ == 1 ? colours.body : colours.lit),
           Rgb(colours.edge));
      break;
    }
    default:
      break;
  }
  // The ring is drawn last, over the face; WM_SETFOCUS and WM_KILLFOCUS repaint so it appears and
  // goes.
  if (GetFocus() == hwnd_) {
    RECT ring = client;
    InflateRect(&ring, -1, -1);
    // Black text on white gives DrawFocusRect's dotted ring the same look on any face colour.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &ring);
  }
}

LRESULT CALLBACK ControlFace::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // WM_NCCREATE is the first message that carries the creation parameter; from here on every
    // message finds the object.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // Its messages come before CreateWindowExW returns the handle.
    static_cast<ControlFace*>(create->lpCreateParams)->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<ControlFace*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE, and any after WM_NCDESTROY, go to the default
  // procedure.
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Clearing the pointer and hwnd_ keeps later messages from the object, and keeps the
    // destructor from destroying a window that is already gone, as when the parent goes first.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return GuardedWindowProc(0, [&] { return self->Handle(message, wParam, lParam); });
}

LRESULT ControlFace::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // painted whole by WM_PAINT
    case WM_PAINT: {
      const PaintDc paint(hwnd_);
      Paint(paint.Get());
      return 0;
    }
    case WM_GETDLGCODE:
      // Only the arrows are claimed, so they reach WM_KEYDOWN instead of moving the dialog focus,
      // while Tab and Enter keep their dialog roles.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // FALSE: no erase, just a repaint to add or remove the focus ring.
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS a quick second click comes as WM_LBUTTONDBLCLK; handling it as a press keeps
    // every click of a fast series.
    case WM_LBUTTONDBLCLK:
      // Taking the focus on a click lets the keys work on this face next.
      SetFocus(hwnd_);
      Click(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel's delta goes first into wheel_, which is kept across messages, and
      // PanelControlWheelAsk builds the ask from what wheel_ gives back.
      Ask(PanelControlWheelAsk(control_, position_, wheel_.Add(GET_WHEEL_DELTA_WPARAM(wParam))));
      return 0;
    case WM_KEYDOWN:
      if (const std::optional<PanelControlKey> key = KeyOf(wParam)) {
        Ask(PanelControlKeyAsk(control_, position_, *key));
        return 0;
      }
      // Keys with no PanelControlKey go on to DefWindowProcW.
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}
