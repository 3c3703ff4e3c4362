/*
 * Runs the panel's top-level window over a PanelSession: a status line, a drop-down board list and
 * a card area that paints every board's card itself and hosts each card's toggle, slider and
 * control windows. RunOnce waits on window messages and the connection's wait handle together,
 * PumpConnection takes what the session has, and ShowPanelChange calls back into ShowStatus,
 * ShowStates, Detached or RebuildCards. RebuildCards builds cardLayouts_, cardViews_ and the board
 * list, all indexed by the same board number, and LayOutCards turns them into stack_ geometry at
 * the window's DPI. Painting and control placement both subtract scrollY_ from document
 * coordinates and touch only the cards in view. Switch presses from the mouse, space bar and focus
 * changes go through switchRules_, and every send it returns is forwarded to the session by
 * SendSwitch.
 */
#include "PanelWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "CorvalaSimConstants.h"
#include "Dpi.h"
#include "ScreenPlace.h"
#include "ScreenReaderNames.h"
#include "WideText.h"
#include "WindowClass.h"
#include "WindowProcGuard.h"

namespace {

// Both classes are registered in the constructor; each procedure finds its PanelWindow through
// GWLP_USERDATA, stored at WM_NCCREATE.
constexpr wchar_t kWindowClass[] = L"CorvalaPanelWindow";
constexpr wchar_t kCardsClass[] = L"CorvalaPanelCards";
// The only timer; WM_TIMER compares wParam with it before retrying the attach.
constexpr UINT_PTR kRetryTimer = 1;

// Every monitor's work area, the primary's first.
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM screens) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // A monitor whose information can't be read is skipped, but returning TRUE keeps the enumeration
  // going over the rest.
  if (GetMonitorInfoW(monitor, &info) == FALSE) return TRUE;
  const RECT& work = info.rcWork;
  // Work area as left, top, width, height: a work area of (0, 0)–(1920, 1040) becomes {0, 0, 1920,
  // 1040}.
  const ScreenRect area{work.left, work.top, work.right - work.left, work.bottom - work.top};
  // LPARAM carries the address of the vector that KeepOnScreen passed to EnumDisplayMonitors.
  auto& list = *reinterpret_cast<std::vector<ScreenRect>*>(screens);
  // Inserting the primary at the front makes it the list's first entry whatever order the monitors
  // are enumerated in.
  if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0)
    list.insert(list.begin(), area);
  else
    list.push_back(area);
  return TRUE;
}

// Moves a window that is (partly) off every monitor onto the one that holds most of it, or the
// primary one, cut to its work area when larger.
void KeepOnScreen(HWND window) {
  std::vector<ScreenRect> screens;
  EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&screens));
  RECT frame{};
  GetWindowRect(window, &frame);
  const ScreenRect now{frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
  const ScreenRect placed = PlaceOnScreen(now, screens);
  // A window already wholly on a screen comes back unchanged and is not moved at all.
  if (placed == now) return;
  SetWindowPos(window, nullptr, placed.left, placed.top, placed.width, placed.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The frame's design sizes, in 96-DPI pixels (the cards' are PanelGeometry's).
constexpr int kMargin = 8;
// Design pixels; every use goes through Scale so they grow with the window's DPI.
constexpr int kStatusHeight = 40;
constexpr int kListHeight = 24;
constexpr int kListWidth = 320;
constexpr int kCellGap = 4;
// One scroll line of the card area: arrow-type scrolling and a third of one wheel notch.
constexpr int kLineStep = 24;

// The text of the device library (identifiers, type codes) is 8-bit, in the ANSI code page;
// the panel's own texts are ASCII.
std::wstring ShownText(const std::string& text) {
  // All the device library's 8-bit texts go through here, so one place decides how they are shown.
  return FromAnsi(text);
}

// SCROLLINFO with cbSize filled in, which Get/SetScrollInfo need; the caller adds the fields named
// in mask.
SCROLLINFO ScrollInfo(UINT mask) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = mask;
  return info;
}

COLORREF Rgb(PanelColor color) {
  return RGB(color.red, color.green, color.blue);
}

// ExtTextOutW with ETO_OPAQUE and no text just fills rect with the background colour; the DC's
// background colour stays set to color afterwards.
void Fill(HDC dc, const RECT& rect, COLORREF color) {
  SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// Rectangles that only touch along an edge do not meet, since their intersection is empty.
bool Meets(const RECT& a, const RECT& b) {
  RECT both;
  return IntersectRect(&both, &a, &b) != FALSE;
}

// Shrinks by `by` on every side: a 40×40 cell inset by 3 leaves a 34×34 square.
RECT Inset(RECT rect, int by) {
  InflateRect(&rect, -by, -by);
  return rect;
}

// A negative height asks for that character height in pixels rather than the cell height; the
// design size is scaled to dpi first.
HFONT MakeFont(int designHeight, int weight, UINT dpi) {
  return CreateFontW(-ScaleForDpi(designHeight, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg 2");
}

// DT_NOPREFIX keeps an ampersand in a board's identifier from being drawn as an underline.
void DrawLine(HDC dc, const std::wstring& text, RECT place, UINT format) {
  DrawTextW(dc, text.c_str(), -1, &place, DT_SINGLELINE | DT_NOPREFIX | format);
}

// Draws text at the left of place, vertically centred; returns where it ended.
LONG DrawLineLeft(HDC dc, const std::wstring& text, const RECT& place) {
  RECT measured = place;
  // DT_CALCRECT on a copy only measures: place itself is drawn unchanged, and the measured right
  // edge becomes the caller's next left.
  DrawTextW(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  DrawLine(dc, text, place, DT_VCENTER);
  return measured.right;
}

}  // namespace

// Order matters: the window must exist (WM_NCCREATE sets hwnd_) before its DPI is read, fonts come
// before the controls they are given to, and the frame is resized to a 720×760 design client
// before it is laid out. Detached() starts the empty view and the retry timer; a successful
// TryAttach then stops it again.
PanelWindow::PanelWindow(std::string endpoint) : session_(std::move(endpoint)) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass({.name = kWindowClass,
                       .procedure = &PanelWindow::WindowProc,
                       .dialogBackground = true,
                       .programIcon = true});
  // CS_DBLCLKS makes a quick second click arrive as WM_LBUTTONDBLCLK, which HandleCards treats as
  // another press rather than losing it.
  RegisterWindowClass(
      {.name = kCardsClass, .procedure = &PanelWindow::CardsProc, .style = CS_DBLCLKS});
  names_ = std::make_unique<ScreenReaderNames>();
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // this rides in lpCreateParams so WindowProc can bind the window at WM_NCCREATE; the 720×760
  // size is replaced by the DPI-scaled one below.
  hwnd_ = CreateWindowExW(0, kWindowClass, ShownText(kPanelTitle).c_str(), style, CW_USEDEFAULT,
                          CW_USEDEFAULT, 720, 760, nullptr, nullptr, instance, this);
  dpi_ = WindowDpi(hwnd_);
  MakeFonts();
  CreateControls();
  // Outer frame size that gives a client area of the scaled design size at the window's DPI.
  const SIZE outer = FrameSizeForClient(Scale(720), Scale(760), style, 0, dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutFrame();
  Detached();
  TryAttach();
}

PanelWindow::~PanelWindow() {
  if (hwnd_ != nullptr) {
    // Cleared so that destroying the window from the destructor never posts WM_QUIT to the thread.
    quitOnDestroy_ = false;
    DestroyWindow(hwnd_);
  }
}

void PanelWindow::Show(int command) {
  // Moved onto a monitor before it is shown, so it never first appears off screen.
  KeepOnScreen(hwnd_);
  ShowWindow(hwnd_, command);
  UpdateWindow(hwnd_);
}

int PanelWindow::Scale(int designPixels) const {
  return ScaleForDpi(designPixels, dpi_);
}

void PanelWindow::MakeFonts() {
  // Assigning a new UniqueFont gives up the previous one; the controls still need WM_SETFONT with
  // the new handle, which CreateControls and Rescale send.
  font_ = UniqueFont(MakeFont(12, FW_NORMAL, dpi_));
  boldFont_ = UniqueFont(MakeFont(11, FW_BOLD, dpi_));
  smallFont_ = UniqueFont(MakeFont(9, FW_NORMAL, dpi_));
}

void PanelWindow::CreateControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Created with zero size; LayOutFrame places all three children.
  status_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                            0, 0, hwnd_, nullptr, instance, nullptr);
  boardList_ = CreateWindowExW(0, WC_COMBOBOXW, L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                               0, 0, 0, 0, hwnd_, nullptr, instance, nullptr);
  // WS_CLIPCHILDREN keeps the card painting from drawing over the toggles and sliders hosted
  // inside; this passed here lets CardsProc bind the area.
  cards_ = CreateWindowExW(WS_EX_CLIENTEDGE, kCardsClass, L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPCHILDREN, 0, 0,
                           0, 0, hwnd_, nullptr, instance, this);
  for (HWND control : {status_, boardList_, cards_})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  names_->Name(boardList_, ShownText(kPanelBoardListName));
  names_->Name(cards_, L"Board cards");
  dialogFocus_.SetFallback(cards_);
}

// Stacks the status line, the list and the card area down the client area. At 96 DPI: margin 8,
// status at y 8 for 40, list at y 52, cards from y 80 to 8 pixels above the bottom.
void PanelWindow::LayOutFrame() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int m = Scale(kMargin);
  const int width = std::max(0, static_cast<int>(client.right) - 2 * m);
  int y = m;
  MoveWindow(status_, m, y, width, Scale(kStatusHeight), TRUE);
  y += Scale(kStatusHeight) + m / 2;
  // A drop-down list's height is that of the list opened.
  MoveWindow(boardList_, m, y, std::min(width, Scale(kListWidth)), Scale(300), TRUE);
  y += Scale(kListHeight) + m / 2;
  MoveWindow(cards_, m, y, width, std::max(0, static_cast<int>(client.bottom) - y - m), TRUE);
}

// --- the session ------------------------------------------------------------------------

void PanelWindow::TryAttach() {
  // Already connected: nothing to do, and the retry timer is already gone.
  if (session_.Client().Connected()) return;
  if (!session_.TryAttach()) {
    // A failed attempt keeps the retry timer; Detached sets it only once thanks to retrying_.
    Detached();
    return;
  }
  // Attached: the retry timer is stopped and retrying_ cleared so a later detach starts it again.
  KillTimer(hwnd_, kRetryTimer);
  retrying_ = false;
  ShowStatus();
  PumpConnection();  // the rack may already be there
}

void PanelWindow::PumpConnection() {
  if (!session_.Client().Connected()) return;
  // The connection's event is set by whatever completes after this; what completed before is
  // taken by the Pump.
  ResetEvent(reinterpret_cast<HANDLE>(session_.Client().WaitHandle()));
  Show(session_.Pump());
}

void PanelWindow::Show(PanelSessionChange change) {
  // ShowPanelChange calls back the PanelView overrides below for whatever the change holds.
  ShowPanelChange(change, *this);
}

void PanelWindow::ShowStatus() {
  const std::wstring text = WideFromUtf8(session_.StatusText());
  wchar_t shown[512] = {};
  GetWindowTextW(status_, shown, 512);
  // Set only when different, so a pump with no status change doesn't make the control redraw its
  // text.
  if (text != shown) SetWindowTextW(status_, text.c_str());
  // Always invalidated: the status colours come from StatusColours at paint time and may change
  // while the text stays the same.
  InvalidateRect(status_, nullptr, TRUE);
}

void PanelWindow::Detached() {
  // Cards, list entries and the switch rules go together, so nothing refers to boards of a rack
  // that is gone.
  DestroyCards();
  SendMessageW(boardList_, CB_RESETCONTENT, 0, 0);
  EnableWindow(boardList_, FALSE);
  ShowStatus();
  InvalidateRect(cards_, nullptr, TRUE);
  // retrying_ keeps repeated detaches from restarting the timer and so pushing the next attempt
  // further out.
  if (!retrying_) {
    SetTimer(hwnd_, kRetryTimer, kRetryMs, nullptr);
    retrying_ = true;
  }
}

void PanelWindow::DestroyCards() {
  // A switch still held is released first, while stack_ still maps its index to a board and
  // number; after the stack is reset that lookup would have nothing to read.
  SendSwitch(switchRules_.Release());
  switchRules_.Reset(0);
  // The screen-reader names of the card controls go before the windows they name.
  cardNames_.reset();
  for (CardView& card : cardViews_) {
    card.controls.clear();  // the faces destroy their windows
    // With controls already cleared, ChildrenOf yields only the toggle and slider here.
    for (HWND child : ChildrenOf(card)) DestroyWindow(child);
  }
  cardViews_.clear();
  cardLayouts_.clear();
  stack_ = PanelCardStack();
  scrollY_ = 0;
}

// The order here, toggle, slider, then each control's face and its spin buttons and rate, is also
// the Tab order TabWithinCards walks within a card.
std::vector<HWND> PanelWindow::ChildrenOf(const CardView& card) {
  std::vector<HWND> children;
  for (HWND child : {card.unplugged, card.analog})
    if (child != nullptr) children.push_back(child);
  for (const ControlView& control : card.controls) {
    children.push_back(control.face->Handle());
    for (HWND child : {control.spinLeft, control.rate, control.spinRight})
      if (child != nullptr) children.push_back(child);
  }
  return children;
}

// Each control gets a face window in the card area whose callback sends through SendControl with
// its board and index captured by value; an encoder also gets a left button, a rate edit and a
// right button. Every child gets the panel font and the CardControlProc subclass, with this as its
// reference data.
void PanelWindow::MakeControlViews(CardView& card, const PanelCardLayout& layout,
                                   std::size_t board) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::wstring who = ShownText(layout.identifier);
  for (std::size_t i = 0; i < layout.controls.size(); ++i) {
    const PanelControlInfo& control = layout.controls[i];
    const std::wstring name = who + L" " + ShownText(PanelControlName(control));
    ControlView view;
    view.face = std::make_unique<ControlFace>(
        cards_, control,
        [this, board, i](const PanelControlAsk& ask) { SendControl(board, i, ask); });
    cardNames_->Name(view.face->Handle(), name);
    // Only encoders take turns at a rate; every other kind has just its face.
    if (control.kind == CORVALA_SIM_CONTROL_ENCODER) {
      auto button = [&](const char* text) {
        HWND made = CreateWindowExW(0, L"BUTTON", ShownText(text).c_str(),
                                    WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON, 0, 0,
                                    0, 0, cards_, nullptr, instance, nullptr);
        cardNames_->Name(made, name + L": " + ShownText(text));
        return made;
      };
      view.spinLeft = button(kPanelSpinLeft);
      view.rate =
          CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", std::to_wstring(kPanelSpinDefaultRate).c_str(),
                          WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | ES_NUMBER | ES_RIGHT, 0, 0, 0,
                          0, cards_, nullptr, instance, nullptr);
      // Four digits at most, and ES_NUMBER lets only digits be typed, so the rate text stays short
      // and numeric.
      SendMessageW(view.rate, EM_SETLIMITTEXT, 4, 0);
      cardNames_->Name(view.rate, name + L": " + ShownText(kPanelSpinRateName));
      view.spinRight = button(kPanelSpinRight);
    }
    for (HWND child : {view.face->Handle(), view.spinLeft, view.rate, view.spinRight}) {
      if (child == nullptr) continue;
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
      // The subclass routes Tab through TabWithinCards instead of the dialog keys.
      SetWindowSubclass(child, &PanelWindow::CardControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    card.controls.push_back(std::move(view));
  }
}

void PanelWindow::SendControl(std::size_t board, std::size_t control, const PanelControlAsk& ask) {
  const auto b = static_cast<std::uint32_t>(board);
  const auto c = static_cast<std::uint32_t>(control);
  // A turn asks for a number of detents at a rate; anything else asks for an absolute position.
  // The session's answer is shown at once.
  Show(ask.turn ? session_.Turn(b, c, ask.detents, ask.detentsPerSecond)
                : session_.SetPosition(b, c, ask.position));
}

// Builds one board's child windows: the unplugged toggle always, the slider only when the layout
// has an analog input, then the control windows. All are hidden and of zero size until
// PlaceCardControls places them.
PanelWindow::CardView PanelWindow::MakeCardView(const PanelCardLayout& layout, std::size_t board) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  CardView card;
  const std::wstring who = ShownText(layout.identifier);
  card.unplugged = CreateWindowExW(0, L"BUTTON", ShownText(kPanelUnpluggedText).c_str(),
                                   WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | BS_AUTOCHECKBOX, 0, 0,
                                   0, 0, cards_, nullptr, instance, nullptr);
  SendMessageW(card.unplugged, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  cardNames_->Name(card.unplugged, who + L" " + ShownText(kPanelUnpluggedText));
  SetWindowSubclass(card.unplugged, &PanelWindow::CardControlProc, 0,
                    reinterpret_cast<DWORD_PTR>(this));
  if (layout.analog) {
    card.analog = CreateWindowExW(0, TRACKBAR_CLASSW, L"",
                                  WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | TBS_NOTICKS, 0, 0, 0, 0,
                                  cards_, nullptr, instance, nullptr);
    SendMessageW(card.analog, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageW(card.analog, TBM_SETRANGEMAX, TRUE, CORVALA_SIM_ANALOG_MAX);
    // A page is a sixteenth of the range, at least 1: a maximum of 1000 gives a page of 62, a
    // maximum under 16 gives 1.
    SendMessageW(card.analog, TBM_SETPAGESIZE, 0, std::max(1, CORVALA_SIM_ANALOG_MAX / 16));
    cardNames_->Name(card.analog, who + L" " + ShownText(kPanelAnalogTitle));
    SetWindowSubclass(card.analog, &PanelWindow::CardControlProc, 0,
                      reinterpret_cast<DWORD_PTR>(this));
  }
  MakeControlViews(card, layout, board);
  return card;
}

// Rebuilds everything from the session's rack: for each board its layout, its child windows and
// its list entry, in the same order, so a board's index is the same in all three. LayOutCards must
// run before the switch rules are reset, because stack_ only knows the switches once it is laid
// out.
void PanelWindow::RebuildCards() {
  DestroyCards();
  const PanelRack& rack = session_.Rack();
  SendMessageW(boardList_, CB_RESETCONTENT, 0, 0);
  // A fresh set of names, replacing the one DestroyCards dropped.
  cardNames_ = std::make_unique<ScreenReaderNames>();
  cardViews_.reserve(rack.boards.size());
  for (const PanelBoardInfo& info : rack.boards) {
    cardLayouts_.push_back(LayOutPanelCard(info));
    // cardViews_.size() before the push is this board's index.
    cardViews_.push_back(MakeCardView(cardLayouts_.back(), cardViews_.size()));
    const std::wstring entry = ShownText(PanelBoardListEntry(info));
    SendMessageW(boardList_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  // With no boards the list stays disabled and the area shows the no-boards text.
  EnableWindow(boardList_, rack.boards.empty() ? FALSE : TRUE);
  // The list names the first card, at the top of the area.
  if (!rack.boards.empty()) SendMessageW(boardList_, CB_SETCURSEL, 0, 0);
  LayOutCards();
  // The rules count every switch of every card, in stack_'s order; their indices are what
  // FocusedSwitch and SendSwitch map back to boards.
  switchRules_.Reset(static_cast<int>(stack_.Switches().size()));
  // The card area that has the focus already puts the keyboard on the first switch.
  if (GetFocus() == cards_) MoveFocus(0);
  InvalidateRect(cards_, nullptr, TRUE);
}

// Null when detached or when the rack has fewer states than boards; Paint and ShowStates then skip
// that card.
const PanelBoardState* PanelWindow::StateOf(std::size_t board) const {
  const PanelRack& rack = session_.Rack();
  if (!session_.Attached() || board >= rack.states.size()) return nullptr;
  return &rack.states[board];
}

// Copies the session's state of each board into its toggle, slider and control faces, then
// repaints the card. showingStates_ brackets the whole pass so any notification these settings
// raise is ignored by OnCardCommand and OnSlider instead of being sent back.
void PanelWindow::ShowStates() {
  showingStates_ = true;
  for (std::size_t i = 0; i < cardViews_.size(); ++i) {
    const PanelBoardState* state = StateOf(i);
    if (state == nullptr) continue;
    CardView& card = cardViews_[i];
    SendMessageW(card.unplugged, BM_SETCHECK, state->unplugged ? BST_CHECKED : BST_UNCHECKED, 0);
    // A slider the operator is dragging keeps its place.
    if (card.analog != nullptr && GetCapture() != card.analog &&
        SendMessageW(card.analog, TBM_GETPOS, 0, 0) != state->analog) {
      SendMessageW(card.analog, TBM_SETPOS, TRUE, state->analog);
      // Recorded as sent so OnSlider won't send the same value back to the session.
      card.analogSent = state->analog;
    }
    // Bounded by both counts, so a state with fewer or more control positions than the card has
    // faces is still safe to copy.
    for (std::size_t c = 0; c < card.controls.size() && c < state->controls.size(); ++c) {
      ControlFace& face = *card.controls[c].face;
      if (face.Position() != state->controls[c]) face.SetPosition(state->controls[c]);
    }
    InvalidateCard(i);
  }
  showingStates_ = false;
}

// Invalidates the card's whole width and height in the view; FALSE skips erasing because
// WM_ERASEBKGND draws nothing here anyway.
void PanelWindow::InvalidateCard(std::size_t board) {
  // Boards beyond the laid-out stack have nothing to repaint.
  if (board >= stack_.Count()) return;
  const RECT client = View();
  RECT rect = InView(stack_.CardAt(board).frame);
  rect.left = 0;
  rect.right = client.right;
  // Only what is in view is painted at all.
  if (Meets(rect, client)) InvalidateRect(cards_, &rect, FALSE);
}

// --- the card area's geometry -------------------------------------------------------------

RECT PanelWindow::View() const {
  RECT client{};
  GetClientRect(cards_, &client);
  return client;
}

RECT PanelWindow::InView(const PanelRect& place) const {
  // Document to view coordinates: only the vertical moves. A card at document y 900 with scrollY_
  // 600 is drawn at y 300.
  return {place.left, place.top - scrollY_, place.Right(), place.Bottom() - scrollY_};
}

// Lays the cards out to the area's width, keeps the scroll position within what the new height
// allows, places the visible controls and resets the scroll bar. For a height of 2000 in a
// 500-pixel view the range is 0..1999 with a page of 500, so the thumb reaches 1500.
void PanelWindow::LayOutCards() {
  const RECT client = View();
  stack_.LayOut(cardLayouts_, client.right, PanelScale(static_cast<int>(dpi_)));
  // A wider area or fewer boards may shrink the document below the old position; the clamp keeps
  // the last card at the bottom.
  scrollY_ = std::clamp(scrollY_, 0, stack_.MostScroll(client.bottom));
  PlaceCardControls();
  // SIF_DISABLENOSCROLL keeps the bar visible but disabled when everything fits, so the area's
  // width and layout don't jump.
  SCROLLINFO info = ScrollInfo(SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL);
  info.nMin = 0;
  info.nMax = std::max(0, stack_.Height() - 1);
  info.nPage = static_cast<UINT>(client.bottom);
  info.nPos = scrollY_;
  SetScrollInfo(cards_, SB_VERT, &info, TRUE);
}

// Only the controls of the cards in view are shown and moved: a rack of a hundred boards keeps
// scrolling as fast as one of four. A control with the focus stays shown wherever it is.
void PanelWindow::PlaceCardControls() {
  const RECT client = View();
  HWND focus = GetFocus();
  // Eight is only the starting count; each DeferWindowPos grows the set as needed and all moves
  // happen at once at the end.
  HDWP moves = BeginDeferWindowPos(8);
  for (std::size_t b = 0; b < cardViews_.size(); ++b) {
    CardView& card = cardViews_[b];
    const PanelCardStack::Card& place = stack_.CardAt(b);
    const RECT frame = InView(place.frame);
    // In view when any part of the card lies between the view's top and bottom edges.
    const bool inView = frame.top < client.bottom && frame.bottom > 0;
    const std::vector<HWND> children = ChildrenOf(card);
    const bool keep = inView || (focus != nullptr && std::find(children.begin(), children.end(),
                                                               focus) != children.end());
    // A card out of view whose controls are already hidden is skipped without any window call.
    if (!keep && !card.controlsShown) continue;
    // The same flags hide every control of a card that has just left the view.
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (keep ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    card.controlsShown = keep;
    auto move = [&](HWND control, const PanelRect& to) {
      moves = DeferWindowPos(moves, control, nullptr, to.left, to.top - scrollY_, to.width,
                             to.height, flags);
    };
    move(card.unplugged, place.toggle);
    if (card.analog != nullptr) move(card.analog, place.slider);
    for (std::size_t c = 0; c < card.controls.size() && c < place.controls.size(); ++c) {
      const ControlView& control = card.controls[c];
      const PanelCardStack::Card::ControlRow& row = place.controls[c];
      move(control.face->Handle(), row.face);
      if (control.spinLeft != nullptr) {
        move(control.spinLeft, row.spinLeft);
        move(control.rate, row.rate);
        move(control.spinRight, row.spinRight);
      }
    }
  }
  // DeferWindowPos returns null once it fails, and then there is no set left to end.
  if (moves != nullptr) EndDeferWindowPos(moves);
}

// Clamps the target, moves the painted content by a copy, re-places the controls and moves the
// thumb. Going from 100 to 160 gives dy −60: the pixels move up 60 and only the uncovered bottom
// 60 rows are invalidated.
void PanelWindow::Scroll(int to) {
  to = std::clamp(to, 0, stack_.MostScroll(View().bottom));
  if (to == scrollY_) return;
  const int dy = scrollY_ - to;
  scrollY_ = to;
  // The painted cards move by a copy; the controls are placed anew (those of cards in view).
  ScrollWindowEx(cards_, 0, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  PlaceCardControls();
  SCROLLINFO info = ScrollInfo(SIF_POS);
  info.nPos = scrollY_;
  SetScrollInfo(cards_, SB_VERT, &info, TRUE);
}

// Maps a scroll-bar code to a new position. A page is the view height less one line, at least one
// line: a 500-pixel view at 96 DPI pages by 476, keeping one line of overlap.
void PanelWindow::ScrollBy(UINT code) {
  const int line = Scale(kLineStep);
  const int page = std::max(line, static_cast<int>(View().bottom) - line);
  switch (code) {
    case SB_LINEUP:
      return Scroll(scrollY_ - line);
    case SB_LINEDOWN:
      return Scroll(scrollY_ + line);
    case SB_PAGEUP:
      return Scroll(scrollY_ - page);
    case SB_PAGEDOWN:
      return Scroll(scrollY_ + page);
    case SB_TOP:
      return Scroll(0);
    case SB_BOTTOM:
      // Past the end on purpose: Scroll clamps it to the last position.
      return Scroll(stack_.Height());
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The 32-bit track position, which stays right for documents taller than the 16 bits of
      // wParam allow.
      SCROLLINFO info = ScrollInfo(SIF_TRACKPOS);
      GetScrollInfo(cards_, SB_VERT, &info);
      return Scroll(info.nTrackPos);
    }
    default:
      return;
  }
}

int PanelWindow::CardTop(std::size_t board) const {
  // Boards not in the stack report 0.
  return board < stack_.Count() ? stack_.CardAt(board).frame.top - scrollY_ : 0;
}

void PanelWindow::ShowCard(std::size_t board) {
  if (board >= stack_.Count()) return;
  Scroll(stack_.ScrollTo(board));
  // Set only when the list shows another board, e.g. after a call from code rather than the list.
  if (SendMessageW(boardList_, CB_GETCURSEL, 0, 0) != static_cast<LRESULT>(board))
    SendMessageW(boardList_, CB_SETCURSEL, board, 0);
}

RECT PanelWindow::ChannelRect(std::size_t board, PanelCardKind kind, std::size_t index,
                              int segment) const {
  const PanelRect place = stack_.ChannelRect(board, kind, index, segment);
  // A zero width marks a channel the board doesn't have: the result is an empty RECT.
  if (place.width == 0) return {};
  return InView(place);
}

RECT PanelWindow::GlyphRect(std::size_t board, std::size_t index) const {
  const PanelRect place = stack_.GlyphOf(board, index);
  if (place.width == 0) return {};
  return InView(place);
}

std::pair<int, int> PanelWindow::FocusedSwitch() const {
  // The rules know a switch only by its index across all cards; stack_.Switches() turns it back
  // into a board and an index within that card.
  const int focused = switchRules_.Focused();
  if (focused < 0) return {-1, -1};
  const PanelSwitchRef ref = stack_.Switches()[static_cast<std::size_t>(focused)];
  return {ref.board, ref.index};
}

HWND PanelWindow::UnpluggedOf(std::size_t board) const {
  // Each of these lookups answers null for a board or control out of range.
  return board < cardViews_.size() ? cardViews_[board].unplugged : nullptr;
}

HWND PanelWindow::ControlFaceOf(std::size_t board, std::size_t control) const {
  if (board >= cardViews_.size() || control >= cardViews_[board].controls.size()) return nullptr;
  return cardViews_[board].controls[control].face->Handle();
}

HWND PanelWindow::SpinRateOf(std::size_t board, std::size_t control) const {
  if (board >= cardViews_.size() || control >= cardViews_[board].controls.size()) return nullptr;
  return cardViews_[board].controls[control].rate;
}

HWND PanelWindow::SpinButtonOf(std::size_t board, std::size_t control, bool clockwise) const {
  if (board >= cardViews_.size() || control >= cardViews_[board].controls.size()) return nullptr;
  const ControlView& view = cardViews_[board].controls[control];
  return clockwise ? view.spinRight : view.spinLeft;
}

HWND PanelWindow::AnalogOf(std::size_t board) const {
  return board < cardViews_.size() ? cardViews_[board].analog : nullptr;
}

// --- painting -------------------------------------------------------------------------------

void PanelWindow::Paint(HDC dc, const RECT& dirty) {
  RECT client = View();
  Fill(dc, dirty, GetSysColor(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  if (cardViews_.empty()) {
    const SelectedObject font(dc, font_.Get());
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Which message depends only on whether the session is attached.
    const std::wstring text = ShownText(session_.Attached() ? kPanelNoBoards : kPanelNoConsole);
    DrawTextW(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  for (std::size_t b = stack_.FirstBelow(dirty.top + scrollY_); b < stack_.Count(); ++b) {
    if (stack_.CardAt(b).frame.top - scrollY_ > dirty.bottom) break;
    const PanelBoardState* state = StateOf(b);
    // A card without state is left as the background fill.
    if (state != nullptr) PaintCard(dc, b, *state, dirty);
  }
}

// Draws one card: the window-coloured face and its shadow frame, then the header, each channel
// section, the analog title and value, and the control rows. Parts outside dirty are clipped by
// the DC; PaintSection also skips cells that don't meet it.
void PanelWindow::PaintCard(HDC dc, std::size_t board, const PanelBoardState& state,
                            const RECT& dirty) {
  const PanelCardStack::Card& card = stack_.CardAt(board);
  const RECT frame = InView(card.frame);
  Fill(dc, frame, GetSysColor(COLOR_WINDOW));
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DSHADOW));
  PaintHeader(dc, board, state);
  for (const PanelCardStack::Section& section : card.sections)
    PaintSection(dc, board, section, state, dirty);
  if (card.analog) PaintAnalog(dc, board);
  PaintControls(dc, board, state);
}

// The controls' title, each control's name and details beside its face, and where it stands.
void PanelWindow::PaintControls(HDC dc, std::size_t board, const PanelBoardState& state) {
  const PanelCardStack::Card& card = stack_.CardAt(board);
  if (card.controls.empty()) return;
  const std::vector<PanelControlInfo>& controls = cardLayouts_[board].controls;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  {
    const SelectedObject bold(dc, boldFont_.Get());
    DrawLine(dc, ShownText(kPanelControlsTitle), InView(card.controlsTitle), DT_VCENTER);
  }
  for (std::size_t c = 0; c < card.controls.size() && c < controls.size(); ++c) {
    const PanelCardStack::Card::ControlRow& row = card.controls[c];
    RECT name = InView(row.name);
    RECT details = name;
    name.bottom = details.top = (name.top + name.bottom) / 2;
    {
      const SelectedObject bold(dc, boldFont_.Get());
      DrawLine(dc, ShownText(PanelControlName(controls[c])), name, DT_BOTTOM | DT_END_ELLIPSIS);
    }
    const SelectedObject small(dc, smallFont_.Get());
    DrawLine(dc, ShownText(PanelControlDetails(controls[c])), details, DT_TOP | DT_END_ELLIPSIS);
    const SelectedObject plain(dc, font_.Get());
    // A state with fewer positions than controls shows 0 for the missing ones.
    const std::int32_t position = c < state.controls.size() ? state.controls[c] : 0;
    DrawLine(dc, ShownText(PanelControlValue(controls[c], position)), InView(row.value),
             DT_VCENTER);
  }
}

// The identifier, the details, and the board's condition in its colour.
void PanelWindow::PaintHeader(HDC dc, std::size_t board, const PanelBoardState& state) {
  const PanelCardLayout& layout = cardLayouts_[board];
  RECT line = InView(stack_.CardAt(board).header);
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  SetTextColor(dc, text);
  {
    const SelectedObject bold(dc, boldFont_.Get());
    line.left = DrawLineLeft(dc, ShownText(layout.identifier), line) + Scale(12);
  }
  const SelectedObject normal(dc, font_.Get());
  line.left = DrawLineLeft(dc, ShownText(PanelCardDetails(layout)) + L"    ", line);
  const PanelBoardCondition condition = ConditionOf(state);
  const std::optional<PanelColor> colour = PanelConditionColor(condition);
  // A condition without its own colour is drawn in the normal text colour.
  SetTextColor(dc, colour ? Rgb(*colour) : text);
  DrawLine(dc, ShownText(ConditionText(condition)), line, DT_VCENTER | DT_END_ELLIPSIS);
}

// Draws a section's title and each of its cells that meets the dirty rectangle. The lamp brushes
// and pen are made once per section and freed at its end. LEDs and data lines are round lamps lit
// from their own state vectors, digits are a glyph face with eight segments, switches are buttons
// drawn by PaintSwitch.
void PanelWindow::PaintSection(HDC dc, std::size_t board, const PanelCardStack::Section& section,
                               const PanelBoardState& state, const RECT& dirty) {
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  const RECT title = InView(section.titleRect);
  if (Meets(title, dirty)) {
    const SelectedObject bold(dc, boldFont_.Get());
    SetTextColor(dc, text);
    DrawLine(dc, ShownText(section.title), title, DT_VCENTER);
  }
  const SelectedObject small(dc, smallFont_.Get());
  const PanelColor lit = PanelLampColor(section.kind);
  const UniqueBrush litBrush(CreateSolidBrush(Rgb(lit)));
  const UniqueBrush darkBrush(CreateSolidBrush(Rgb(PanelDarkColor(lit))));
  const UniquePen outline(CreatePen(PS_SOLID, 1, Rgb(kPanelLampOutline)));
  const COLORREF segmentOn = Rgb(PanelSegmentColor(state.brightness));
  const PanelScale scale(static_cast<int>(dpi_));
  auto on = [](const std::vector<std::uint8_t>& channels, std::size_t i) {
    // Channels past the end of the state vector count as off.
    return i < channels.size() && channels[i] != 0;
  };
  for (std::size_t i = 0; i < section.grid.Count(); ++i) {
    const PanelRect place = section.grid.Cell(i).Moved(section.gridRect.left, section.gridRect.top);
    const RECT cell = InView(place);
    if (!Meets(cell, dirty)) continue;
    // Added in 64 bits, so a first channel number near the top of the 32-bit range can't overflow
    // for later cells.
    const std::wstring number = std::to_wstring(std::int64_t{section.first} + std::int64_t(i));
    switch (section.kind) {
      case PanelCardKind::Leds:
      case PanelCardKind::Datalines: {
        const bool lamp = on(section.kind == PanelCardKind::Leds ? state.leds : state.datalines, i);
        const RECT round = InView(PanelLampRect(place, scale));
        const SelectedObject brush(dc, lamp ? litBrush.Get() : darkBrush.Get());
        const SelectedObject pen(dc, outline.Get());
        Ellipse(dc, round.left, round.top, round.right, round.bottom);
        break;
      }
      case PanelCardKind::Digits: {
        const PanelDigit digit = i < state.digits.size() ? state.digits[i] : PanelDigit{};
        Fill(dc, InView(PanelGlyphRect(place, scale)), Rgb(kPanelGlyphFace));
        // Bits 0..6 of the mask are segments a..g; segment 7, the point, comes from decimalPoint
        // instead.
        const std::uint8_t segments = SegmentsFor(digit.character);
        for (int s = 0; s < 8; ++s) {
          const bool shown = s < 7 ? ((segments >> s) & 1) != 0 : digit.decimalPoint;
          Fill(dc, InView(PanelSegmentRect(place, s, scale)),
               shown ? segmentOn : Rgb(kPanelSegmentOff));
        }
        SetBkMode(dc, TRANSPARENT);
        break;
      }
      case PanelCardKind::Switches:
        PaintSwitch(dc, {static_cast<int>(board), static_cast<int>(i)}, cell,
                    on(state.switches, i));
        // continue skips the number drawn below other cells.
        continue;  // numbered on its face
    }
    // Lamps and digits get their channel number centred at the bottom of the cell.
    SetTextColor(dc, text);
    DrawLine(dc, number, cell, DT_CENTER | DT_BOTTOM);
  }
}

// Draws one switch as a rounded button coloured by what switchRules_.Down answers for its run
// index and the switch's state, with its switch number centred on it. The dotted focus ring is
// drawn only while the card area has the keyboard focus and this run is the focused one.
void PanelWindow::PaintSwitch(HDC dc, PanelSwitchRef ref, const RECT& cell, bool closed) {
  const int run = stack_.RunIndexOf(ref);
  const PanelSwitchColors colours = PanelSwitchColor(switchRules_.Down(run, closed));
  // Inset one pixel so neighbouring buttons don't share an edge.
  const RECT face = Inset(cell, 1);
  {
    const UniqueBrush faceBrush(CreateSolidBrush(Rgb(colours.face)));
    const UniquePen facePen(CreatePen(PS_SOLID, 1, Rgb(colours.edge)));
    const SelectedObject brush(dc, faceBrush.Get());
    const SelectedObject pen(dc, facePen.Get());
    RoundRect(dc, face.left, face.top, face.right, face.bottom, Scale(8), Scale(8));
  }
  const SelectedObject label(dc, font_.Get());
  SetTextColor(dc, Rgb(colours.label));
  const std::int32_t number = stack_.SwitchNumber(ref);
  DrawLine(dc, std::to_wstring(number), face, DT_CENTER | DT_VCENTER);
  if (GetFocus() == cards_ && run == switchRules_.Focused()) {
    // The ring sits inside the button face, three pixels in from the cell.
    const RECT ring = Inset(cell, 3);
    // DrawFocusRect uses the DC's text and background colours, which earlier drawing left changed;
    // black on white makes the ring show the same on every button.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &ring);
  }
}

// Draws the analog title and the slider's own current position, so the number follows a drag;
// OnSlider invalidates the card on every move.
void PanelWindow::PaintAnalog(HDC dc, std::size_t board) {
  const PanelCardStack::Card& card = stack_.CardAt(board);
  {
    const SelectedObject bold(dc, boldFont_.Get());
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawLine(dc, ShownText(kPanelAnalogTitle), InView(card.analogTitle), DT_VCENTER);
  }
  const SelectedObject plain(dc, font_.Get());
  const LRESULT position = SendMessageW(cardViews_[board].analog, TBM_GETPOS, 0, 0);
  DrawLine(dc, std::to_wstring(position), InView(card.analogValue), DT_VCENTER | DT_RIGHT);
}

// --- switches -------------------------------------------------------------------------------

void PanelWindow::SendSwitch(const std::optional<PanelSwitchSend>& sent) {
  if (!sent) return;
  const PanelSwitchRef ref = stack_.Switches()[static_cast<std::size_t>(sent->index)];
  const std::int32_t number = stack_.SwitchNumber(ref);
  if (sent->direction == CORVALA_SWITCH_RELEASED && !sent->byKey && GetCapture() == cards_)
    ReleaseCapture();
  InvalidateCard(static_cast<std::size_t>(ref.board));
  Show(session_.Press(static_cast<std::uint32_t>(ref.board), number, sent->direction));
}

// Shows the keyboard moved from the switch before: both repainted, the new one scrolled into
// view and described.
void PanelWindow::FocusMoved(int before) {
  if (before >= 0)
    InvalidateCard(
        static_cast<std::size_t>(stack_.Switches()[static_cast<std::size_t>(before)].board));
  const auto [board, index] = FocusedSwitch();
  if (board < 0) return;
  InvalidateCard(static_cast<std::size_t>(board));
  const RECT cell = ChannelRect(static_cast<std::size_t>(board), PanelCardKind::Switches,
                                static_cast<std::size_t>(index));
  const RECT client = View();
  if (cell.top < 0)
    Scroll(scrollY_ + cell.top - Scale(kCellGap));
  else if (cell.bottom > client.bottom)
    Scroll(scrollY_ + cell.bottom - client.bottom + Scale(kCellGap));
  DescribeFocus();
}

// Gives screen readers the focused switch as identifier, switch number and state, e.g. "identifier
// switch 5: pressed".
void PanelWindow::DescribeFocus() {
  const auto [board, index] = FocusedSwitch();
  if (board < 0) return;
  const PanelBoardState* state = StateOf(static_cast<std::size_t>(board));
  // Missing state, or a state too short for this switch, reads as released.
  const bool closed = state != nullptr &&
                      static_cast<std::size_t>(index) < state->switches.size() &&
                      state->switches[static_cast<std::size_t>(index)] != 0;
  names_->Describe(cards_, ShownText(cardLayouts_[static_cast<std::size_t>(board)].identifier) +
                               L" switch " + std::to_wstring(stack_.SwitchNumber({board, index})) +
                               (closed ? L": pressed" : L": released"));
}

// Steps through every board's switches in order: by one (Left, Right) or by a row (Up, Down).
void PanelWindow::MoveFocus(int step) {
  const int before = switchRules_.Focused();
  if (switchRules_.MoveFocus(step)) FocusMoved(before);
}

// Takes the keyboard focus first, which may itself move the switch focus (WM_SETFOCUS), then finds
// the switch under the point in document coordinates. When the rules send nothing, no capture is
// taken; otherwise the capture keeps WM_LBUTTONUP coming to the area even when the button is let
// go outside it.
void PanelWindow::MouseDown(POINT point) {
  SetFocus(cards_);
  const PanelSwitchRef hit = stack_.SwitchAt(point.x, point.y + scrollY_);
  const int before = switchRules_.Focused();
  const std::optional<PanelSwitchSend> sent = switchRules_.MouseDown(stack_.RunIndexOf(hit));
  if (!sent) return;
  if (switchRules_.Focused() != before) FocusMoved(before);
  SetCapture(cards_);
  SendSwitch(sent);
}

// The card area's keys: true when handled.
bool PanelWindow::KeyDown(WPARAM key, LPARAM flags) {
  // A row is the focused board's switch column count, so Up and Down step a whole row; with no
  // switch focused a step of one is used.
  const int row = switchRules_.Focused() >= 0
                      ? stack_.SwitchColumns(static_cast<std::size_t>(FocusedSwitch().first))
                      : 1;
  auto arrow = [&](PanelArrow which) { MoveFocus(PanelSwitchRules::StepOf(which, row)); };
  switch (key) {
    case VK_LEFT:
      arrow(PanelArrow::Left);
      return true;
    case VK_RIGHT:
      arrow(PanelArrow::Right);
      return true;
    case VK_UP:
      arrow(PanelArrow::Up);
      return true;
    case VK_DOWN:
      arrow(PanelArrow::Down);
      return true;
    case VK_PRIOR:
      ScrollBy(SB_PAGEUP);
      return true;
    case VK_NEXT:
      ScrollBy(SB_PAGEDOWN);
      return true;
    case VK_TAB:
      TabWithinCards(cards_, GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_SPACE:
      // Bit 30: the key was down before, a repeat.
      SendSwitch(switchRules_.SpaceDown((flags & (1 << 30)) != 0));
      return true;
    default:
      return false;
  }
}

// --- the keyboard through the cards ----------------------------------------------------------

// Tab walks the cards in order, each card's switches (one stop, on its focused switch), its
// toggle, then its slider; past the first or the last it leaves the area for the window's
// other controls. The area is one control to the dialog keys, so they cannot do this.
void PanelWindow::TabWithinCards(HWND from, bool back) {
  struct Stop {
    std::size_t board;
    HWND control;  // null: the board's switches
  };
  std::vector<Stop> stops;
  std::size_t at = 0;
  bool found = false;
  auto add = [&](std::size_t board, HWND control, bool here) {
    if (here) {
      at = stops.size();
      found = true;
    }
    stops.push_back({board, control});
  };
  for (std::size_t b = 0; b < cardViews_.size(); ++b) {
    const CardView& card = cardViews_[b];
    if (stack_.SectionOf(b, PanelCardKind::Switches) != nullptr)
      add(b, nullptr, from == cards_ && static_cast<int>(b) == FocusedSwitch().first);
    for (HWND control : ChildrenOf(card)) add(b, control, control == from);
  }
  // Leaves the area when there are no stops, at the last stop going forward or the first going
  // back, and going back from a window that is not one of the stops. Not found going forward
  // starts at the first stop.
  const bool leave =
      stops.empty() || (found && (back ? at == 0 : at + 1 == stops.size())) || (!found && back);
  if (leave) {
    HWND next = GetNextDlgTabItem(hwnd_, cards_, back ? TRUE : FALSE);
    // When the next tab item would be the area itself, the focus stays where it is.
    if (next != nullptr && next != cards_) SetFocus(next);
    return;
  }
  // E.g. stops [switches 0, toggle 0, switches 1, toggle 1] with the focus on toggle 0 going
  // forward reach board 1's switches.
  const Stop stop = stops[found ? (back ? at - 1 : at + 1) : 0];
  if (stop.control == nullptr) {
    if (static_cast<int>(stop.board) != FocusedSwitch().first) {
      const int before = switchRules_.Focused();
      // Reaching another board's switches puts the focus on its first switch, index 0 in that
      // card.
      if (switchRules_.FocusOn(stack_.RunIndexOf({static_cast<int>(stop.board), 0})))
        FocusMoved(before);
    }
    SetFocus(cards_);
    return;
  }
  // A control out of view comes into view with its card first.
  RECT place{};
  GetWindowRect(stop.control, &place);
  // The control's screen rectangle turned into the area's client coordinates, both corners at
  // once.
  MapWindowPoints(nullptr, cards_, reinterpret_cast<POINT*>(&place), 2);
  // Hidden controls belong to a card out of view; scrolling to the card makes PlaceCardControls
  // show them before they take the focus.
  if (!cardViews_[stop.board].controlsShown || place.top < 0 || place.bottom > View().bottom)
    Scroll(stack_.ScrollTo(stop.board));
  SetFocus(stop.control);
}

// Subclass of every card control: it claims Tab so the window's dialog keys don't move the focus
// on their own, sends it to TabWithinCards, and removes itself when the control is destroyed.
// Every other message goes on to the control unchanged.
LRESULT CALLBACK PanelWindow::CardControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR, DWORD_PTR self) {
  auto* frame = reinterpret_cast<PanelWindow*>(self);
  return GuardedWindowProc(0, [&]() -> LRESULT {
    switch (message) {
      case WM_GETDLGCODE:
        // DLGC_WANTTAB only for a Tab key-down, added to what the control itself wants, so other
        // keys keep their usual dialog handling.
        if (lParam != 0 && reinterpret_cast<const MSG*>(lParam)->message == WM_KEYDOWN &&
            reinterpret_cast<const MSG*>(lParam)->wParam == VK_TAB)
          return DefSubclassProc(hwnd, message, wParam, lParam) | DLGC_WANTTAB;
        break;
      case WM_KEYDOWN:
        if (wParam == VK_TAB) {
          frame->TabWithinCards(hwnd, GetKeyState(VK_SHIFT) < 0);
          return 0;
        }
        break;
      case WM_CHAR:
        // The character a Tab produces is dropped so an edit neither inserts it nor beeps.
        if (wParam == L'\t') return 0;
        break;
      case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, &PanelWindow::CardControlProc, 0);
        break;
      default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
  });
}

// --- the cards' controls --------------------------------------------------------------------

void PanelWindow::OnCardCommand(HWND control, int code) {
  if (code != BN_CLICKED || showingStates_) return;
  for (std::size_t b = 0; b < cardViews_.size(); ++b) {
    for (std::size_t c = 0; c < cardViews_[b].controls.size(); ++c) {
      const ControlView& view = cardViews_[b].controls[c];
      if (control == nullptr || (control != view.spinLeft && control != view.spinRight)) continue;
      wchar_t text[16] = {};
      GetWindowTextW(view.rate, text, static_cast<int>(std::size(text)));
      std::string digits;
      for (const wchar_t* at = text; *at != L'\0'; ++at)
        digits += *at < 128 ? static_cast<char>(*at) : '?';
      SendControl(b, c, PanelSpinAsk(PanelSpinRateOf(digits), control == view.spinRight));
      return;
    }
    // A click not from this board's controls is checked against its toggle before going to the
    // next board.
    if (cardViews_[b].unplugged != control) continue;
    const bool on = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    Show(session_.SetUnplugged(static_cast<std::uint32_t>(b), on));
    return;
  }
}

void PanelWindow::OnSlider(HWND slider, int code) {
  // TB_ENDTRACK carries no move to send; every other code from a slider does.
  if (showingStates_ || code == TB_ENDTRACK) return;
  for (std::size_t b = 0; b < cardViews_.size(); ++b) {
    CardView& card = cardViews_[b];
    if (card.analog != slider) continue;
    const auto value = static_cast<std::int32_t>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    // Repainted on every move so the drawn value follows the slider, even when nothing new is
    // sent.
    InvalidateCard(b);
    // The same value twice (e.g. a drag ending where it began) is sent only once.
    if (value == card.analogSent) return;
    card.analogSent = value;
    Show(session_.SetAnalog(static_cast<std::uint32_t>(b), value));
    return;
  }
}

// --- the event loop -------------------------------------------------------------------------

bool PanelWindow::PreTranslateMessage(MSG& msg) {
  // All dialog-key handling is left to HandleDialogKey for the frame window.
  return HandleDialogKey(hwnd_, msg);
}

bool PanelWindow::RunOnce(DWORD timeoutMs) {
  // Pumping before the wait takes what is already complete and resets the event, so the wait
  // doesn't return at once for data already handled.
  PumpConnection();
  HANDLE watched = session_.Client().Connected()
                       ? reinterpret_cast<HANDLE>(session_.Client().WaitHandle())
                       : nullptr;
  // With no connection the count is 0 and only messages end the wait; MWMO_INPUTAVAILABLE also
  // ends it for input already in the queue but seen before.
  MsgWaitForMultipleObjectsEx(watched != nullptr ? 1 : 0, &watched, timeoutMs, QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
  // The wait may have ended for the connection, so its data is taken before the messages run.
  PumpConnection();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT ends the turn at once; any messages behind it stay in the queue.
      quitCode_ = static_cast<int>(msg.wParam);
      return false;
    }
    if (!PreTranslateMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

int RunPanelLoop(PanelWindow& frame) {
  // INFINITE: each turn sleeps until a message or the connection wakes it.
  while (frame.RunOnce(INFINITE)) {
  }
  return frame.QuitCode();
}

// --- window procedures ----------------------------------------------------------------------

LRESULT CALLBACK PanelWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window is bound at WM_NCCREATE; messages that arrive before it find no pointer and get the
  // default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<PanelWindow*>(create->lpCreateParams);
    // hwnd_ is set here, before CreateWindowExW returns, so HandleWindow can use it during
    // creation.
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<PanelWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return GuardedWindowProc(0, [&] { return self->HandleWindow(message, wParam, lParam); });
}

LRESULT CALLBACK PanelWindow::CardsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<PanelWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // cards_ is set only when CreateWindowExW returns and cleared at the frame's WM_DESTROY, and
  // HandleCards uses it throughout, so outside that span messages get the default handling.
  if (self == nullptr || self->cards_ == nullptr)
    return DefWindowProcW(hwnd, message, wParam, lParam);
  return GuardedWindowProc(0, [&] { return self->HandleCards(message, wParam, lParam); });
}

// The status line's colours for the session's status; a status with no colours gets the default
// static background.
LRESULT PanelWindow::StatusColours(HDC dc) {
  const std::optional<PanelStatusColors> colours = PanelStatusColor(session_.Status());
  if (!colours)
    return DefWindowProcW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(status_));
  SetTextColor(dc, Rgb(colours->text));
  SetBkColor(dc, Rgb(colours->background));
  SetDCBrushColor(dc, Rgb(colours->background));
  // The stock DC brush draws in the colour set just above, so no brush has to be made or freed.
  return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
}

// New fonts at the new DPI, given with redraw to the frame's controls and to every card's child
// windows; the cards' layout is redone by the caller afterwards.
void PanelWindow::Rescale(UINT dpi) {
  dpi_ = dpi;
  MakeFonts();
  for (HWND control : {status_, boardList_, cards_})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
  for (const CardView& card : cardViews_)
    for (HWND child : ChildrenOf(card))
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
}

LRESULT PanelWindow::HandleWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  // The dialog focus sees every message first and ends its handling when it takes one.
  if (dialogFocus_.Handle(hwnd_, message, wParam, lParam)) return 0;
  switch (message) {
    case WM_SIZE:
      // WM_SIZE can arrive during creation, before the children exist.
      if (cards_ != nullptr) LayOutFrame();
      return 0;
    case WM_TIMER:
      if (wParam == kRetryTimer) TryAttach();
      return 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == boardList_ && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT index = SendMessageW(boardList_, CB_GETCURSEL, 0, 0);
        // No selection gives −1 and jumps nowhere.
        if (index >= 0) ShowCard(static_cast<std::size_t>(index));
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == status_)
        return StatusColours(reinterpret_cast<HDC>(wParam));
      break;
    case WM_DPICHANGED:
      // The first callback rescales to the new DPI, the second lays everything out again at it and
      // repaints.
      return FollowDpiChange(
          hwnd_, wParam, lParam, [this](UINT dpi) { Rescale(dpi); },
          [this] {
            LayOutFrame();
            LayOutCards();
            InvalidateRect(hwnd_, nullptr, TRUE);
          });
    case WM_DESTROY:
      // Handles are cleared so the destructor won't destroy the window again and CardsProc stops
      // handling the area's messages.
      KillTimer(hwnd_, kRetryTimer);
      hwnd_ = nullptr;
      cards_ = nullptr;
      if (quitOnDestroy_) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// The card area's messages: layout on size, buffered painting, scrolling, switch presses by mouse
// and keys, and the notifications of the child controls.
LRESULT PanelWindow::HandleCards(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      LayOutCards();
      // A new width may rewrap every grid, so the whole area is repainted.
      InvalidateRect(cards_, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole by WM_PAINT
    case WM_PAINT: {
      const PaintDc paint(cards_);
      const RECT& dirty = paint.Dirty();
      // The buffer reaches from the client origin to the dirty corner so Paint can use the same
      // client coordinates; only the dirty part is copied to the screen.
      BackBuffer buffer(paint.Get(), dirty.right, dirty.bottom);
      // If no buffer could be made, painting goes straight to the window.
      HDC dc = buffer.Get() != nullptr ? buffer.Get() : paint.Get();
      Paint(dc, dirty);
      if (buffer.Get() != nullptr)
        BitBlt(paint.Get(), dirty.left, dirty.top, dirty.right - dirty.left,
               dirty.bottom - dirty.top, dc, dirty.left, dirty.top, SRCCOPY);
      return 0;
    }
    case WM_PRINTCLIENT:
      // A WM_PRINTCLIENT request gets the whole view painted.
      Paint(reinterpret_cast<HDC>(wParam), View());
      return 0;
    case WM_VSCROLL:
      ScrollBy(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      // Over a control's face the wheel turns it, wherever the focus is (as Windows 10 sends
      // the wheel to the window under the mouse).
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HWND under = WindowFromPoint(at);
      for (const CardView& card : cardViews_) {
        for (const ControlView& control : card.controls) {
          // A face under the pointer gets the wheel message as it came.
          if (control.face->Handle() == under) return SendMessageW(under, message, wParam, lParam);
        }
      }
      // Three lines per notch: a notch of 120 scrolls up by 72 pixels at 96 DPI.
      Scroll(scrollY_ - GET_WHEEL_DELTA_WPARAM(wParam) * 3 * Scale(kLineStep) / WHEEL_DELTA);
      return 0;
    }
    case WM_GETDLGCODE:
      // The area keeps arrows, characters and Tab for itself; KeyDown and WM_CHAR handle them.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
    case WM_SETFOCUS:
      MoveFocus(0);  // onto the first switch when on none
      if (FocusedSwitch().first >= 0)
        InvalidateCard(static_cast<std::size_t>(FocusedSwitch().first));
      DescribeFocus();
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus may release a switch held by the space bar; its card is repainted so the
      // focus ring goes.
      SendSwitch(switchRules_.FocusLost());
      if (FocusedSwitch().first >= 0)
        InvalidateCard(static_cast<std::size_t>(FocusedSwitch().first));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      MouseDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      SendSwitch(switchRules_.MouseUp());
      return 0;
    case WM_CAPTURECHANGED:
      // The capture taken away with the button still down ends the press.
      if (reinterpret_cast<HWND>(lParam) != cards_) SendSwitch(switchRules_.MouseUp());
      return 0;
    case WM_KEYDOWN:
      if (KeyDown(wParam, lParam)) return 0;
      break;
    case WM_KEYUP:
      // The key-up is never a repeat.
      if (wParam == VK_SPACE) SendSwitch(switchRules_.SpaceUp(false));
      return 0;
    case WM_CHAR:
      // Characters are swallowed, so the space bar and other keys don't beep.
      return 0;
    case WM_COMMAND:
      OnCardCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_HSCROLL:
      OnSlider(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      auto dc = reinterpret_cast<HDC>(wParam);
      // The toggles' background matches the window colour of the card face they sit on.
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    default:
      break;
  }
  return DefWindowProcW(cards_, message, wParam, lParam);
}
