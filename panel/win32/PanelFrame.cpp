/*
 * Implements the Win32 panel window: a frame with a status line and a board drop-down above one
 * custom-drawn child area that holds every board's card. The frame attaches a PanelSession on a
 * retry timer. Once it is attached, RunOnce waits on the client's wait handle and the message
 * queue together, pumps the session, and hands each change, with the frame as the view, to
 * ShowPanelChange. RebuildCards makes one CardItem per board, with its layout, its grids, an
 * unplugged check box and, when the board has one, an analog slider; LayOutCards then gives each
 * card and grid its place in a tall document that scrollY_ scrolls. Paint draws only the cards
 * that meet the dirty rectangle. Switches are pressed by mouse or Space through PressHeld and
 * ReleaseHeld, with heldBoard_/heldSwitch_ and focusBoard_/focusSwitch_ as the shared state, and
 * Tab inside the area goes through TabWithinCards.
 */
#include "PanelFrame.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "CorvalaSimConstants.h"
#include "Dpi.h"
#include "ScreenReaderNames.h"
#include "WideText.h"
#include "WindowClass.h"
#include "WindowProcGuard.h"

namespace {

constexpr wchar_t kFrameClass[] = L"CorvalaPanelFrame";
constexpr wchar_t kCardsClass[] = L"CorvalaPanelCards";
// The only timer on the frame window; WM_TIMER checks for this id.
constexpr UINT_PTR kRetryTimer = 1;

// Design sizes, in 96-DPI pixels.
constexpr int kMargin = 8;
constexpr int kStatusHeight = 40;
constexpr int kListHeight = 24;
constexpr int kListWidth = 320;
constexpr int kCardGap = 8;
constexpr int kPad = 8;
constexpr int kHeaderHeight = 24;
constexpr int kTitleHeight = 18;
constexpr int kCellGap = 4;
constexpr int kGridGap = 6;
constexpr int kAnalogRow = 30;
constexpr int kValueWidth = 48;
constexpr int kToggleWidth = 110;
// One line of scrolling for the arrows, and a third of a wheel notch.
constexpr int kLineStep = 24;

// The text of the device library (identifiers, type codes) is 8-bit, in the ANSI code page.
std::wstring Latin1(const std::string& text) {
  return FromAnsi(text);
}

SCROLLINFO ScrollInfo(UINT mask) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = mask;
  return info;
}

COLORREF Rgb(PanelColor color) {
  return RGB(color.red, color.green, color.blue);
}

void Fill(HDC dc, const RECT& rect, COLORREF color) {
  SetBkColor(dc, color);
  // ETO_OPAQUE with no text fills the rectangle with the background colour without making a brush;
  // the colour stays set in the DC afterwards.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

bool Meets(const RECT& a, const RECT& b) {
  RECT both;
  return IntersectRect(&both, &a, &b) != FALSE;
}

HFONT MakeFont(int designHeight, int weight, UINT dpi) {
  // A negative height asks the font mapper for that character height, not cell height, scaled to
  // the DPI.
  return CreateFontW(-ScaleForDpi(designHeight, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg 2");
}

// A segment (0..6 = a..g, 7 = the point) of a glyph in a 26 x 40 design cell, in design pixels
// from the cell's top left.
RECT SegmentInCell(int segment) {
  // x and y are the glyph's origin, l a segment's length and t its thickness: segment a is {6, 2,
  // 20, 6} and segment b is {20, 4, 24, 18}.
  const int x = 4, y = 2, l = 14, t = 4;
  auto r = [](int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
  };
  switch (segment) {
    case 0:
      return r(x + t / 2, y, l, t);
    case 1:
      return r(x + l + t / 2, y + t / 2, t, l);
    case 2:
      return r(x + l + t / 2, y + l + t + t / 2, t, l);
    case 3:
      return r(x + t / 2, y + 2 * l + 2 * t, l, t);
    case 4:
      return r(x - t / 2, y + l + t + t / 2, t, l);
    case 5:
      return r(x - t / 2, y + t / 2, t, l);
    case 6:
      return r(x + t / 2, y + l + t, l, t);
    default:
      return r(x + l + t + 2, y + 2 * l + 2 * t, t, t);
  }
}

}  // namespace

PanelFrame::PanelFrame(std::string endpoint) : session_(std::move(endpoint)) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The area's class has CS_DBLCLKS, so a fast second click on a switch comes as WM_LBUTTONDBLCLK,
  // which is handled as a press.
  RegisterWindowClass({.name = kFrameClass,
                       .procedure = &PanelFrame::FrameProc,
                       .dialogBackground = true,
                       .programIcon = true});
  RegisterWindowClass(
      {.name = kCardsClass, .procedure = &PanelFrame::CardsProc, .style = CS_DBLCLKS});
  // Made before the windows, because CreateControls names the board list and the card area through
  // it.
  names_ = std::make_unique<ScreenReaderNames>();
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // this reaches FrameProc, which sets hwnd_ at WM_NCCREATE; the 720 x 760 here is the outer size
  // and is corrected below.
  hwnd_ = CreateWindowExW(0, kFrameClass, Latin1(kPanelTitle).c_str(), style, CW_USEDEFAULT,
                          CW_USEDEFAULT, 720, 760, nullptr, nullptr, instance, this);
  dpi_ = WindowDpi(hwnd_);
  MakeFonts();
  CreateControls();
  // Only now that the window's DPI is known is the frame sized so that its client area is 720 x
  // 760 design pixels at that DPI.
  const SIZE outer = FrameSizeForClient(Scale(720), Scale(760), style, 0, dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Called directly as well, since SetWindowPos sends no WM_SIZE when the size did not change.
  LayOutFrame();
  Detached();
  TryAttach();
}

PanelFrame::~PanelFrame() {
  if (hwnd_ != nullptr) {
    // A frame destroyed by its owner posts no WM_QUIT; one the user closes does.
    quitOnDestroy_ = false;
    DestroyWindow(hwnd_);
  }
}

void PanelFrame::Show(int command) {
  ShowWindow(hwnd_, command);
  UpdateWindow(hwnd_);
}

int PanelFrame::Scale(int designPixels) const {
  return ScaleForDpi(designPixels, dpi_);
}

void PanelFrame::MakeFonts() {
  font_ = UniqueFont(MakeFont(12, FW_NORMAL, dpi_));
  boldFont_ = UniqueFont(MakeFont(11, FW_BOLD, dpi_));
  smallFont_ = UniqueFont(MakeFont(9, FW_NORMAL, dpi_));
}

void PanelFrame::CreateControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  status_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                            0, 0, hwnd_, nullptr, instance, nullptr);
  boardList_ = CreateWindowExW(0, WC_COMBOBOXW, L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                               0, 0, 0, 0, hwnd_, nullptr, instance, nullptr);
  // this goes to CardsProc as the creation parameter; cards_ itself is set only after this
  // returns.
  cards_ = CreateWindowExW(WS_EX_CLIENTEDGE, kCardsClass, L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPCHILDREN, 0, 0,
                           0, 0, hwnd_, nullptr, instance, this);
  for (HWND control : {status_, boardList_, cards_})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  names_->Name(boardList_, Latin1(kPanelBoardListName));
  names_->Name(cards_, L"Board cards");
  dialogFocus_.SetFallback(cards_);
}

void PanelFrame::LayOutFrame() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int m = Scale(kMargin);
  // The max keeps the width from going negative in a very small window.
  const int width = std::max(0, static_cast<int>(client.right) - 2 * m);
  int y = m;
  MoveWindow(status_, m, y, width, Scale(kStatusHeight), TRUE);
  y += Scale(kStatusHeight) + m / 2;
  // A drop-down list's height is that of the list opened.
  MoveWindow(boardList_, m, y, std::min(width, Scale(kListWidth)), Scale(300), TRUE);
  // The next row follows the list's closed height, not the 300 given for its drop-down.
  y += Scale(kListHeight) + m / 2;
  MoveWindow(cards_, m, y, width, std::max(0, static_cast<int>(client.bottom) - y - m), TRUE);
}

// --- the session ------------------------------------------------------------------------

void PanelFrame::TryAttach() {
  // A connected client means already attached; the timer may still fire once after attaching.
  if (session_.Client().Connected()) return;
  if (!session_.TryAttach()) {
    Detached();
    return;
  }
  // The timer stops once attached; retrying_ is cleared so the next Detached starts it again.
  KillTimer(hwnd_, kRetryTimer);
  retrying_ = false;
  ShowStatus();
  PumpConnection();  // the rack may already be there
}

void PanelFrame::PumpConnection() {
  // No connection means no wait handle to reset and nothing to pump.
  if (!session_.Client().Connected()) return;
  // The connection's event is set by whatever completes after this; what completed before is
  // taken by the Pump.
  ResetEvent(reinterpret_cast<HANDLE>(session_.Client().WaitHandle()));
  Show(session_.Pump());
}

void PanelFrame::Show(PanelSessionChange change) {
  ShowPanelChange(change, *this);
}

void PanelFrame::ShowStatus() {
  const std::wstring text = WideFromUtf8(session_.StatusText());
  wchar_t shown[512] = {};
  GetWindowTextW(status_, shown, 512);
  // The text is set only when it differs; the repaint still runs, because WM_CTLCOLORSTATIC picks
  // the line's colours from the session's state.
  if (text != shown) SetWindowTextW(status_, text.c_str());
  InvalidateRect(status_, nullptr, TRUE);
}

void PanelFrame::Detached() {
  // DestroyCards also ends any held press before the cards go.
  DestroyCards();
  SendMessageW(boardList_, CB_RESETCONTENT, 0, 0);
  EnableWindow(boardList_, FALSE);
  ShowStatus();
  // The area repaints with no cards, so Paint shows the no-console line.
  InvalidateRect(cards_, nullptr, TRUE);
  // retrying_ keeps repeated Detached calls from resetting the timer, which would push the next
  // try further away.
  if (!retrying_) {
    SetTimer(hwnd_, kRetryTimer, kRetryMs, nullptr);
    retrying_ = true;
  }
}

void PanelFrame::DestroyCards() {
  // A held switch is released while its board and index are still valid, so its release reaches
  // the session before the cards go.
  ReleaseHeld();
  heldBoard_ = heldSwitch_ = focusBoard_ = focusSwitch_ = -1;
  cardNames_.reset();
  for (CardItem& card : cardItems_) {
    // Destroying these ends their subclass too, at their WM_NCDESTROY.
    if (card.unplugged != nullptr) DestroyWindow(card.unplugged);
    if (card.analog != nullptr) DestroyWindow(card.analog);
  }
  cardItems_.clear();
  // A rack with no cards has no height and no scroll.
  documentHeight_ = 0;
  scrollY_ = 0;
}

void PanelFrame::RebuildCards() {
  DestroyCards();
  const PanelRack& rack = session_.Rack();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  SendMessageW(boardList_, CB_RESETCONTENT, 0, 0);
  cardNames_ = std::make_unique<ScreenReaderNames>();
  cardItems_.reserve(rack.boards.size());
  for (const PanelBoardInfo& info : rack.boards) {
    CardItem card;
    // Each board's layout is made once here; LayOutCards turns it into pixels and does so again on
    // each resize or DPI change.
    card.layout = LayOutPanelCard(info);
    const std::wstring who = Latin1(card.layout.identifier);
    // Made without WS_VISIBLE: PlaceCardControls shows only the controls of cards in view.
    card.unplugged = CreateWindowExW(0, L"BUTTON", Latin1(kPanelUnpluggedText).c_str(),
                                     WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | BS_AUTOCHECKBOX, 0,
                                     0, 0, 0, cards_, nullptr, instance, nullptr);
    SendMessageW(card.unplugged, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    cardNames_->Name(card.unplugged, who + L" " + Latin1(kPanelUnpluggedText));
    // The subclass sends Tab on the box to TabWithinCards, so Tab walks the cards and not just the
    // dialog's list.
    SetWindowSubclass(card.unplugged, &PanelFrame::CardControlProc, 0,
                      reinterpret_cast<DWORD_PTR>(this));
    if (card.layout.analog) {
      card.analog = CreateWindowExW(0, TRACKBAR_CLASSW, L"",
                                    WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | TBS_NOTICKS, 0, 0, 0,
                                    0, cards_, nullptr, instance, nullptr);
      SendMessageW(card.analog, TBM_SETRANGEMIN, FALSE, 0);
      // Only the last range message redraws (TRUE).
      SendMessageW(card.analog, TBM_SETRANGEMAX, TRUE, CORVALA_SIM_ANALOG_MAX);
      // Page Up and Page Down move a sixteenth of the range, at least 1: a maximum of 1023 gives
      // 63 and one of 10 gives 1.
      SendMessageW(card.analog, TBM_SETPAGESIZE, 0, std::max(1, CORVALA_SIM_ANALOG_MAX / 16));
      cardNames_->Name(card.analog, who + L" " + Latin1(kPanelAnalogTitle));
      SetWindowSubclass(card.analog, &PanelFrame::CardControlProc, 0,
                        reinterpret_cast<DWORD_PTR>(this));
    }
    for (const PanelCardSection& section : card.layout.sections)
      card.grids.push_back(Grid{section.kind, section.title, section.first, section.count});
    const std::wstring entry = Latin1(PanelBoardListEntry(info));
    SendMessageW(boardList_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    cardItems_.push_back(std::move(card));
  }
  EnableWindow(boardList_, rack.boards.empty() ? FALSE : TRUE);
  // The list names the first card, at the top of the area.
  if (!rack.boards.empty()) SendMessageW(boardList_, CB_SETCURSEL, 0, 0);
  // Laid out before MoveFocus, because FocusSwitch uses CellRect and may scroll.
  LayOutCards();
  // The card area that has the focus already puts the keyboard on the first switch.
  if (GetFocus() == cards_) MoveFocus(0);
  InvalidateRect(cards_, nullptr, TRUE);
}

const PanelBoardState* PanelFrame::StateOf(std::size_t board) const {
  const PanelRack& rack = session_.Rack();
  // Null while detached or for a board with no state entry; callers skip that card.
  if (!session_.Attached() || board >= rack.states.size()) return nullptr;
  return &rack.states[board];
}

void PanelFrame::ShowStates() {
  // While set, the check box and slider notifications are not sent back to the session, so showing
  // a state never asks for it again.
  showingStates_ = true;
  for (std::size_t i = 0; i < cardItems_.size(); ++i) {
    const PanelBoardState* state = StateOf(i);
    if (state == nullptr) continue;
    CardItem& card = cardItems_[i];
    SendMessageW(card.unplugged, BM_SETCHECK, state->unplugged ? BST_CHECKED : BST_UNCHECKED, 0);
    // A slider the operator is dragging keeps its place.
    if (card.analog != nullptr && GetCapture() != card.analog &&
        SendMessageW(card.analog, TBM_GETPOS, 0, 0) != state->analog) {
      SendMessageW(card.analog, TBM_SETPOS, TRUE, state->analog);
      // analogSent follows the reported value, so OnSlider does not send back the value that was
      // just shown.
      card.analogSent = state->analog;
    }
    InvalidateCard(i);
  }
  showingStates_ = false;
}

void PanelFrame::InvalidateCard(std::size_t board) {
  const CardItem& card = cardItems_[board];
  RECT client{};
  GetClientRect(cards_, &client);
  // The card's rectangle in area coordinates: its place in the document less the scroll.
  RECT rect{0, card.top - scrollY_, client.right, card.top - scrollY_ + card.height};
  // Only what is in view is painted at all.
  if (Meets(rect, client)) InvalidateRect(cards_, &rect, FALSE);
}

// --- the card area's geometry -------------------------------------------------------------

SIZE PanelFrame::CellSize(PanelCardKind kind) const {
  switch (kind) {
    case PanelCardKind::Leds:
    case PanelCardKind::Datalines:
      return {Scale(26), Scale(30)};
    case PanelCardKind::Digits:
      // Digits are taller: a 40-pixel glyph with the channel number under it.
      return {Scale(26), Scale(52)};
    case PanelCardKind::Switches:
      return {Scale(34), Scale(24)};
  }
  return {};
}

PanelFrame::CardMeasures PanelFrame::Measures() const {
  CardMeasures m;
  GetClientRect(cards_, &m.client);
  m.gap = Scale(kCardGap);
  m.pad = Scale(kPad);
  // A card is never narrower than 120 design pixels, even in a narrower area.
  m.cardWidth = std::max(Scale(120), static_cast<int>(m.client.right) - 2 * m.gap);
  m.inner = m.cardWidth - 2 * m.pad;
  return m;
}

void PanelFrame::LayOutCards() {
  const CardMeasures m = Measures();
  const int cellGap = Scale(kCellGap);
  int top = m.gap;
  for (CardItem& card : cardItems_) {
    card.top = top;
    int y = m.pad + Scale(kHeaderHeight);
    for (Grid& grid : card.grids) {
      grid.cell = CellSize(grid.kind);
      // n cells need n widths and n - 1 gaps, hence the extra gap: an inner width of 300 with
      // 34-pixel switches and 4-pixel gaps gives 304 / 38 = 8 columns, 8 * 34 + 7 * 4 = 300.
      grid.columns = std::max(1, (m.inner + cellGap) / static_cast<int>(grid.cell.cx + cellGap));
      grid.titleTop = y;
      grid.top = y + Scale(kTitleHeight);
      // Rounded up: 10 switches in 8 columns take 2 rows.
      const int rows = static_cast<int>((grid.count + static_cast<std::size_t>(grid.columns) - 1) /
                                        static_cast<std::size_t>(grid.columns));
      // The last row's trailing cell gap is taken back and the gap between grids added.
      y = grid.top + rows * static_cast<int>(grid.cell.cy + cellGap) - cellGap + Scale(kGridGap);
    }
    // -1 marks a card with no slider.
    card.analogTop = -1;
    if (card.analog != nullptr) {
      card.analogTop = y + Scale(kTitleHeight);
      y = card.analogTop + Scale(kAnalogRow);
    }
    card.height = y + m.pad;
    top += card.height + m.gap;
  }
  // The document ends with the gap after the last card.
  documentHeight_ = top;
  const int most = std::max(0, documentHeight_ - static_cast<int>(m.client.bottom));
  // Clamped again, so shorter cards or a taller area leave no blank space past the end.
  scrollY_ = std::clamp(scrollY_, 0, most);
  PlaceCardControls();
  SCROLLINFO info = ScrollInfo(SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL);
  info.nMin = 0;
  // nMax is height - 1 with a page of the client height, so the thumb stops at height - client,
  // the same limit Scroll clamps to; SIF_DISABLENOSCROLL keeps the bar shown, disabled, when
  // everything fits.
  info.nMax = std::max(0, documentHeight_ - 1);
  info.nPage = static_cast<UINT>(m.client.bottom);
  info.nPos = scrollY_;
  SetScrollInfo(cards_, SB_VERT, &info, TRUE);
}

// Only the controls of the cards in view are shown and moved: a rack of a hundred boards keeps
// scrolling as fast as one of four. A control with the focus stays shown wherever it is.
void PanelFrame::PlaceCardControls() {
  const CardMeasures m = Measures();
  HWND focus = GetFocus();
  // Eight is a starting count; DeferWindowPos grows it as needed, and a null handle after a
  // failure is not ended.
  HDWP moves = BeginDeferWindowPos(8);
  for (CardItem& card : cardItems_) {
    const int cardTop = card.top - scrollY_;
    // In view when any of it falls within 0 to client.bottom.
    const bool inView = cardTop < m.client.bottom && cardTop + card.height > 0;
    const bool keep =
        inView || focus == card.unplugged || (focus != nullptr && focus == card.analog);
    // A card that is out of view and already hidden is skipped; one that has just left view is
    // hidden once.
    if (!keep && !card.controlsShown) continue;
    const UINT show = keep ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    card.controlsShown = keep;
    moves = DeferWindowPos(moves, card.unplugged, nullptr,
                           m.gap + m.cardWidth - m.pad - Scale(kToggleWidth), cardTop + m.pad,
                           Scale(kToggleWidth), Scale(kHeaderHeight - 4),
                           SWP_NOZORDER | SWP_NOACTIVATE | show);
    if (card.analog != nullptr)
      moves = DeferWindowPos(moves, card.analog, nullptr, m.gap + m.pad, cardTop + card.analogTop,
                             m.inner - Scale(kValueWidth), Scale(kAnalogRow - 4),
                             SWP_NOZORDER | SWP_NOACTIVATE | show);
  }
  if (moves != nullptr) EndDeferWindowPos(moves);
}

void PanelFrame::Scroll(int to) {
  RECT client{};
  GetClientRect(cards_, &client);
  to = std::clamp(to, 0, std::max(0, documentHeight_ - static_cast<int>(client.bottom)));
  if (to == scrollY_) return;
  // A positive dy moves the painted content down: scrolling from 100 to 40 gives dy = 60.
  const int dy = scrollY_ - to;
  scrollY_ = to;
  // The painted cards move by a copy; the controls are placed anew (those of cards in view).
  ScrollWindowEx(cards_, 0, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  PlaceCardControls();
  SCROLLINFO info = ScrollInfo(SIF_POS);
  info.nPos = scrollY_;
  SetScrollInfo(cards_, SB_VERT, &info, TRUE);
}

int PanelFrame::CardTop(std::size_t board) const {
  // 0 for a board that does not exist.
  return board < cardItems_.size() ? cardItems_[board].top - scrollY_ : 0;
}

void PanelFrame::ShowCard(std::size_t board) {
  if (board >= cardItems_.size()) return;
  // The card's gap stays above it; near the end Scroll stops at the last page.
  Scroll(cardItems_[board].top - Scale(kCardGap));
  // The selection is set only when it differs, since a choice made in the list already matches.
  if (SendMessageW(boardList_, CB_GETCURSEL, 0, 0) != static_cast<LRESULT>(board))
    SendMessageW(boardList_, CB_SETCURSEL, board, 0);
}

const PanelFrame::Grid* PanelFrame::GridOf(const CardItem& card, PanelCardKind kind) const {
  for (const Grid& grid : card.grids)
    if (grid.kind == kind) return &grid;
  return nullptr;
}

RECT PanelFrame::CellRect(const CardItem& card, const Grid& grid, std::size_t index) const {
  const int gap = Scale(kCellGap);
  const int column = static_cast<int>(index % static_cast<std::size_t>(grid.columns));
  const int row = static_cast<int>(index / static_cast<std::size_t>(grid.columns));
  // The column's left edge: at 96 DPI the third switch column starts at 8 + 8 + 2 * 38 = 92.
  const int left = Scale(kCardGap) + Scale(kPad) + column * static_cast<int>(grid.cell.cx + gap);
  const int top = card.top - scrollY_ + grid.top + row * static_cast<int>(grid.cell.cy + gap);
  return {left, top, left + grid.cell.cx, top + grid.cell.cy};
}

RECT PanelFrame::ChannelRect(std::size_t board, PanelCardKind kind, std::size_t index,
                             int segment) const {
  if (board >= cardItems_.size()) return {};
  const CardItem& card = cardItems_[board];
  const Grid* grid = GridOf(card, kind);
  // An empty rectangle for a board, kind or index that does not exist.
  if (grid == nullptr || index >= grid->count) return {};
  const RECT cell = CellRect(card, *grid, index);
  switch (kind) {
    case PanelCardKind::Leds:
    case PanelCardKind::Datalines: {
      // A 16-pixel lamp, centred across the cell just under its top, leaving the bottom for the
      // number.
      const int size = Scale(16);
      const int left = cell.left + (cell.right - cell.left - size) / 2;
      return {left, cell.top + Scale(1), left + size, cell.top + Scale(1) + size};
    }
    case PanelCardKind::Digits: {
      const RECT s = SegmentInCell(segment);
      // Each edge of the segment's design rectangle is scaled on its own and offset by the cell's
      // corner.
      return {cell.left + Scale(s.left), cell.top + Scale(s.top), cell.left + Scale(s.right),
              cell.top + Scale(s.bottom)};
    }
    case PanelCardKind::Switches:
      return cell;
  }
  return {};
}

std::pair<int, int> PanelFrame::SwitchAt(POINT point) const {
  for (std::size_t b = 0; b < cardItems_.size(); ++b) {
    const CardItem& card = cardItems_[b];
    const int top = card.top - scrollY_;
    // Only the card whose height holds the point is tested; a hit there on anything but a switch
    // gives {-1, -1} at once.
    if (point.y < top || point.y >= top + card.height) continue;
    const Grid* grid = GridOf(card, PanelCardKind::Switches);
    if (grid == nullptr) return {-1, -1};
    const int gap = Scale(kCellGap);
    const int x = point.x - Scale(kCardGap) - Scale(kPad);
    const int y = point.y - top - grid->top;
    if (x < 0 || y < 0) return {-1, -1};
    // Dividing by the pitch finds the candidate cell; the gap to its right falls into it and is
    // rejected by PtInRect below: x = 36 with a 38 pitch gives column 0, but that cell is only 34
    // wide.
    const int column = x / static_cast<int>(grid->cell.cx + gap);
    const int row = y / static_cast<int>(grid->cell.cy + gap);
    // A point to the right of the last column.
    if (column >= grid->columns) return {-1, -1};
    const std::size_t index =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(grid->columns) +
        static_cast<std::size_t>(column);
    if (index >= grid->count) return {-1, -1};
    const RECT cell = CellRect(card, *grid, index);
    if (PtInRect(&cell, point) == FALSE) return {-1, -1};
    return {static_cast<int>(b), static_cast<int>(index)};
  }
  return {-1, -1};
}

HWND PanelFrame::UnpluggedOf(std::size_t board) const {
  return board < cardItems_.size() ? cardItems_[board].unplugged : nullptr;
}

HWND PanelFrame::AnalogOf(std::size_t board) const {
  return board < cardItems_.size() ? cardItems_[board].analog : nullptr;
}

// --- painting -------------------------------------------------------------------------------

void PanelFrame::Paint(HDC dc, const RECT& dirty) {
  RECT client{};
  GetClientRect(cards_, &client);
  // The whole dirty rectangle gets the area's colour first; cards paint over it.
  Fill(dc, dirty, GetSysColor(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  if (cardItems_.empty()) {
    const SelectedObject font(dc, font_.Get());
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // With no cards, the text depends on whether the session is attached at all.
    const std::wstring text = Latin1(session_.Attached() ? kPanelNoBoards : kPanelNoConsole);
    DrawTextW(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  for (std::size_t b = 0; b < cardItems_.size(); ++b) {
    const CardItem& card = cardItems_[b];
    const int top = card.top - scrollY_;
    // Cards lie in order from the top, so the first one below the dirty rectangle ends the loop.
    if (top > dirty.bottom) break;
    if (top + card.height < dirty.top) continue;
    const PanelBoardState* state = StateOf(b);
    // A card without a state (detached) stays background.
    if (state != nullptr) PaintCard(dc, card, *state, top, dirty);
  }
}

void PanelFrame::PaintCard(HDC dc, const CardItem& card, const PanelBoardState& state, int top,
                           const RECT& dirty) {
  RECT client{};
  GetClientRect(cards_, &client);
  const int gap = Scale(kCardGap);
  const int pad = Scale(kPad);
  const RECT frame{gap, top, client.right - gap, top + card.height};
  Fill(dc, frame, GetSysColor(COLOR_WINDOW));
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DSHADOW));
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);

  // The header: identifier, details, and the board's condition.
  RECT line{frame.left + pad, top + pad, frame.right - pad - Scale(kToggleWidth),
            top + pad + Scale(kHeaderHeight)};
  {
    const SelectedObject bold(dc, boldFont_.Get());
    SetTextColor(dc, text);
    const std::wstring id = Latin1(card.layout.identifier);
    RECT measured = line;
    // DT_CALCRECT only measures into measured, so the details start 12 design pixels past the
    // identifier's end.
    DrawTextW(dc, id.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    DrawTextW(dc, id.c_str(), -1, &line, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    line.left = measured.right + Scale(12);
  }
  const SelectedObject normal(dc, font_.Get());
  const PanelBoardCondition condition = ConditionOf(state);
  // The spaces keep the condition apart from the details.
  const std::wstring details = Latin1(PanelCardDetails(card.layout)) + L"    ";
  RECT measured = line;
  DrawTextW(dc, details.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  DrawTextW(dc, details.c_str(), -1, &line, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  line.left = measured.right;
  switch (condition) {
    case PanelBoardCondition::Unplugged:
      SetTextColor(dc, RGB(0xbb, 0, 0));
      break;
    case PanelBoardCondition::Bound:
      SetTextColor(dc, text);
      break;
    case PanelBoardCondition::NotBound:
      SetTextColor(dc, RGB(0x77, 0x77, 0x77));
      break;
  }
  // The header stops short of the check box, so a long condition ends in an ellipsis.
  DrawTextW(dc, Latin1(ConditionText(condition)).c_str(), -1, &line,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);

  const bool focused = GetFocus() == cards_;
  // The board's index from the card's place in cardItems_; card must be one of its elements.
  const std::size_t board = static_cast<std::size_t>(&card - cardItems_.data());
  for (const Grid& grid : card.grids) {
    RECT title{frame.left + pad, top + grid.titleTop, frame.right - pad,
               top + grid.titleTop + Scale(kTitleHeight)};
    // A title is drawn only when the dirty rectangle meets it.
    if (Meets(title, dirty)) {
      const SelectedObject bold(dc, boldFont_.Get());
      SetTextColor(dc, text);
      DrawTextW(dc, Latin1(grid.title).c_str(), -1, &title,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // Null for digits and switches; it is only read in the lamp case.
    const std::vector<std::uint8_t>* lamps = nullptr;
    switch (grid.kind) {
      case PanelCardKind::Leds:
        lamps = &state.leds;
        break;
      case PanelCardKind::Datalines:
        lamps = &state.datalines;
        break;
      case PanelCardKind::Digits:
      case PanelCardKind::Switches:
        break;
    }
    const SelectedObject small(dc, smallFont_.Get());
    const PanelColor lit = PanelLampColor(grid.kind);
    // Brushes and the pen are made once per grid and deleted after its cells.
    const HBRUSH litBrush = CreateSolidBrush(Rgb(lit));
    const HBRUSH darkBrush = CreateSolidBrush(Rgb(PanelDarkColor(lit)));
    const HPEN outline = CreatePen(PS_SOLID, 1, RGB(90, 90, 90));
    const COLORREF segmentOn = Rgb(PanelSegmentColor(state.brightness));
    for (std::size_t i = 0; i < grid.count; ++i) {
      RECT cell = CellRect(card, grid, i);
      if (!Meets(cell, dirty)) continue;
      const std::wstring number = std::to_wstring(std::int64_t{grid.first} + std::int64_t(i));
      switch (grid.kind) {
        case PanelCardKind::Leds:
        case PanelCardKind::Datalines: {
          // A lamp the state has no entry for is dark.
          const bool on = i < lamps->size() && (*lamps)[i] != 0;
          const RECT lamp = ChannelRect(board, grid.kind, i);
          const SelectedObject brush(dc, on ? litBrush : darkBrush);
          const SelectedObject pen(dc, outline);
          Ellipse(dc, lamp.left, lamp.top, lamp.right, lamp.bottom);
          SetTextColor(dc, text);
          DrawTextW(dc, number.c_str(), -1, &cell, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
          break;
        }
        case PanelCardKind::Digits: {
          // A digit with no entry in the state is drawn from a default PanelDigit.
          const PanelDigit digit = i < state.digits.size() ? state.digits[i] : PanelDigit{};
          const RECT glyph{cell.left, cell.top, cell.right, cell.top + Scale(40)};
          // The glyph takes the top 40 design pixels of the 52-pixel cell; the number goes in the
          // rest.
          Fill(dc, glyph, RGB(12, 8, 8));
          const std::uint8_t segments = SegmentsFor(digit.character);
          for (int s = 0; s < 8; ++s) {
            // Bits 0 to 6 of SegmentsFor's mask light a to g; segment 7 is the decimal point.
            const bool on = s < 7 ? ((segments >> s) & 1) != 0 : digit.decimalPoint;
            Fill(dc, ChannelRect(board, grid.kind, i, s), on ? segmentOn : RGB(40, 20, 18));
          }
          SetBkMode(dc, TRANSPARENT);
          SetTextColor(dc, text);
          DrawTextW(dc, number.c_str(), -1, &cell, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
          break;
        }
        case PanelCardKind::Switches: {
          const bool held =
              static_cast<int>(board) == heldBoard_ && static_cast<int>(i) == heldSwitch_;
          // A held switch shows down at once, before the session reports it.
          const bool down = held || (i < state.switches.size() && state.switches[i] != 0);
          RECT face = cell;
          InflateRect(&face, -1, -1);
          const HBRUSH faceBrush = CreateSolidBrush(down ? RGB(110, 170, 240) : RGB(225, 225, 225));
          const HPEN facePen = CreatePen(PS_SOLID, 1, down ? RGB(40, 90, 160) : RGB(120, 120, 120));
          {
            const SelectedObject brush(dc, faceBrush);
            const SelectedObject pen(dc, facePen);
            RoundRect(dc, face.left, face.top, face.right, face.bottom, Scale(8), Scale(8));
          }
          DeleteObject(faceBrush);
          DeleteObject(facePen);
          const SelectedObject label(dc, font_.Get());
          SetTextColor(dc, down ? RGB(255, 255, 255) : RGB(0, 0, 0));
          DrawTextW(dc, number.c_str(), -1, &face, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
          // The ring shows only while the area has the focus.
          if (focused && static_cast<int>(board) == focusBoard_ &&
              static_cast<int>(i) == focusSwitch_) {
            RECT ring = cell;
            InflateRect(&ring, -3, -3);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            DrawFocusRect(dc, &ring);
          }
          break;
        }
      }
    }
    DeleteObject(litBrush);
    DeleteObject(darkBrush);
    DeleteObject(outline);
  }
  if (card.analog != nullptr) {
    RECT title{frame.left + pad, top + card.analogTop - Scale(kTitleHeight), frame.right - pad,
               top + card.analogTop};
    const SelectedObject bold(dc, boldFont_.Get());
    SetTextColor(dc, text);
    DrawTextW(dc, Latin1(kPanelAnalogTitle).c_str(), -1, &title,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    const SelectedObject plain(dc, font_.Get());
    RECT value{frame.right - pad - Scale(kValueWidth), top + card.analogTop, frame.right - pad,
               top + card.analogTop + Scale(kAnalogRow - 4)};
    // The value comes from the slider, so it follows a drag before the session reports it.
    const LRESULT position = SendMessageW(card.analog, TBM_GETPOS, 0, 0);
    DrawTextW(dc, std::to_wstring(position).c_str(), -1, &value,
              DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
}

// --- switches -------------------------------------------------------------------------------

void PanelFrame::PressHeld(int board, int index) {
  // One held switch at a time: a second press is ignored until the first is released.
  if (heldBoard_ >= 0) return;
  const Grid* grid = GridOf(cardItems_[static_cast<std::size_t>(board)], PanelCardKind::Switches);
  if (grid == nullptr) return;
  heldBoard_ = board;
  heldSwitch_ = index;
  InvalidateCard(static_cast<std::size_t>(board));
  // The session numbers switches from the grid's first number: index 2 of a grid starting at 17 is
  // switch 19.
  Show(session_.Press(static_cast<std::uint32_t>(board), grid->first + index,
                      CORVALA_SWITCH_PRESSED));
}

void PanelFrame::ReleaseHeld() {
  if (heldBoard_ < 0) return;
  const int board = heldBoard_;
  const int index = heldSwitch_;
  // Cleared before anything else runs, so a nested ReleaseHeld from the change shown below, or
  // from WM_CAPTURECHANGED, returns at once.
  heldBoard_ = heldSwitch_ = -1;
  const bool byKey = heldByKey_;
  heldByKey_ = false;
  // Only a mouse press holds the capture.
  if (!byKey && GetCapture() == cards_) ReleaseCapture();
  // A board no longer in the cards is released without sending anything.
  if (static_cast<std::size_t>(board) >= cardItems_.size()) return;
  const Grid* grid = GridOf(cardItems_[static_cast<std::size_t>(board)], PanelCardKind::Switches);
  InvalidateCard(static_cast<std::size_t>(board));
  Show(session_.Press(static_cast<std::uint32_t>(board), grid->first + index,
                      CORVALA_SWITCH_RELEASED));
}

void PanelFrame::FocusSwitch(int board, int index) {
  // Nothing to do for the switch that already has the focus: no repaint and no new description.
  if (board == focusBoard_ && index == focusSwitch_) return;
  const int before = focusBoard_;
  focusBoard_ = board;
  focusSwitch_ = index;
  // The previous card is repainted to remove its ring.
  if (before >= 0) InvalidateCard(static_cast<std::size_t>(before));
  // A board of -1 clears the focus.
  if (board < 0) return;
  InvalidateCard(static_cast<std::size_t>(board));
  // The focused button in view.
  const CardItem& card = cardItems_[static_cast<std::size_t>(board)];
  const RECT cell =
      CellRect(card, *GridOf(card, PanelCardKind::Switches), static_cast<std::size_t>(index));
  RECT client{};
  GetClientRect(cards_, &client);
  // A cell above or below the view is scrolled in with one cell gap to spare.
  if (cell.top < 0)
    Scroll(scrollY_ + cell.top - Scale(kCellGap));
  else if (cell.bottom > client.bottom)
    Scroll(scrollY_ + cell.bottom - client.bottom + Scale(kCellGap));
  DescribeFocus();
}

void PanelFrame::DescribeFocus() {
  if (focusBoard_ < 0) return;
  const CardItem& card = cardItems_[static_cast<std::size_t>(focusBoard_)];
  const Grid* grid = GridOf(card, PanelCardKind::Switches);
  const PanelBoardState* state = StateOf(static_cast<std::size_t>(focusBoard_));
  const bool closed = state != nullptr &&
                      static_cast<std::size_t>(focusSwitch_) < state->switches.size() &&
                      state->switches[static_cast<std::size_t>(focusSwitch_)] != 0;
  // Read as, for example, the identifier followed by "switch 19: pressed".
  names_->Describe(cards_, Latin1(card.layout.identifier) + L" switch " +
                               std::to_wstring(grid->first + focusSwitch_) +
                               (closed ? L": pressed" : L": released"));
}

// Steps through every board's switches in order: by one (Left, Right) or by a row (Up, Down).
void PanelFrame::MoveFocus(int step) {
  // One flat list of all switches of all boards, so a step past a board's last switch goes on to
  // the next board's first.
  std::vector<std::pair<int, int>> all;
  int at = -1;
  for (std::size_t b = 0; b < cardItems_.size(); ++b) {
    const Grid* grid = GridOf(cardItems_[b], PanelCardKind::Switches);
    if (grid == nullptr) continue;
    for (std::size_t i = 0; i < grid->count; ++i) {
      if (static_cast<int>(b) == focusBoard_ && static_cast<int>(i) == focusSwitch_)
        at = static_cast<int>(all.size());
      all.emplace_back(static_cast<int>(b), static_cast<int>(i));
    }
  }
  if (all.empty()) return;
  // With no focus the first switch is taken; steps stop at either end. Down with 8 columns from
  // index 3 of a 10-switch first board gives 11: the next board's second switch.
  const int next = at < 0 ? 0 : std::clamp(at + step, 0, static_cast<int>(all.size()) - 1);
  FocusSwitch(all[static_cast<std::size_t>(next)].first,
              all[static_cast<std::size_t>(next)].second);
}

// --- the keyboard through the cards ----------------------------------------------------------

// Tab walks the cards in order, each card's switches (one stop, on its focused switch), its
// toggle, then its slider; past the first or the last it leaves the area for the window's
// other controls. The area is one control to the dialog keys, so they cannot do this.
void PanelFrame::TabWithinCards(HWND from, bool back) {
  struct Stop {
    std::size_t board;
    HWND control;  // null: the board's switches
  };
  std::vector<Stop> stops;
  std::size_t at = 0;
  bool found = false;
  for (std::size_t b = 0; b < cardItems_.size(); ++b) {
    const CardItem& card = cardItems_[b];
    const bool switches = GridOf(card, PanelCardKind::Switches) != nullptr;
    if (switches) {
      // The switches stop counts as the current one only when the focus is on the area and on that
      // board.
      if (from == cards_ && static_cast<int>(b) == focusBoard_) {
        at = stops.size();
        found = true;
      }
      stops.push_back({b, nullptr});
    }
    for (HWND control : {card.unplugged, card.analog}) {
      if (control == nullptr) continue;
      if (control == from) {
        at = stops.size();
        found = true;
      }
      stops.push_back({b, control});
    }
  }
  const bool leave =
      stops.empty() || (found && (back ? at == 0 : at + 1 == stops.size())) || (!found && back);
  if (leave) {
    // Asked from cards_, so the area's own children are never taken as the next item.
    HWND next = GetNextDlgTabItem(hwnd_, cards_, back ? TRUE : FALSE);
    // When the area is the only tab item, the focus stays where it is.
    if (next != nullptr && next != cards_) SetFocus(next);
    return;
  }
  const Stop stop = stops[found ? (back ? at - 1 : at + 1) : 0];
  const CardItem& card = cardItems_[stop.board];
  RECT client{};
  GetClientRect(cards_, &client);
  if (stop.control == nullptr) {
    // A board's switches are entered at switch 0 unless that board already has the focus.
    if (static_cast<int>(stop.board) != focusBoard_) FocusSwitch(static_cast<int>(stop.board), 0);
    SetFocus(cards_);
    return;
  }
  // A control out of view comes into view with its card first.
  RECT place{};
  GetWindowRect(stop.control, &place);
  // The rectangle is mapped as two points, from the screen to the area's coordinates.
  MapWindowPoints(nullptr, cards_, reinterpret_cast<POINT*>(&place), 2);
  // A control of a card out of view is hidden or off the area, so the card is scrolled up first
  // and PlaceCardControls shows it.
  if (!card.controlsShown || place.top < 0 || place.bottom > client.bottom)
    Scroll(card.top - Scale(kCardGap));
  SetFocus(stop.control);
}

LRESULT CALLBACK PanelFrame::CardControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR self) {
  auto* frame = reinterpret_cast<PanelFrame*>(self);
  return GuardedWindowProc(0, [&]() -> LRESULT {
    switch (message) {
      case WM_GETDLGCODE:
        // Tab is claimed only for a pending Tab key-down; for any other key the control's own
        // dialog code stands.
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
        // The character TranslateMessage makes from Tab is dropped as well, so the control never
        // takes Tab as input.
        if (wParam == L'\t') return 0;
        break;
      case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, &PanelFrame::CardControlProc, 0);
        break;
      default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
  });
}

// --- the cards' controls --------------------------------------------------------------------

void PanelFrame::OnCardCommand(HWND control, int code) {
  // A check box clicked while states are being shown is not sent back.
  if (code != BN_CLICKED || showingStates_) return;
  for (std::size_t b = 0; b < cardItems_.size(); ++b) {
    if (cardItems_[b].unplugged != control) continue;
    // BS_AUTOCHECKBOX has already flipped its check before BN_CLICKED, so its state is what is
    // asked; the next ShowStates sets it to what the board reports.
    const bool on = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    Show(session_.SetUnplugged(static_cast<std::uint32_t>(b), on));
    return;
  }
}

void PanelFrame::OnSlider(HWND slider, int code) {
  // TB_ENDTRACK ends a drag without a new position.
  if (showingStates_ || code == TB_ENDTRACK) return;
  for (std::size_t b = 0; b < cardItems_.size(); ++b) {
    CardItem& card = cardItems_[b];
    if (card.analog != slider) continue;
    const auto value = static_cast<std::int32_t>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    // The value text is repainted even when nothing is sent.
    InvalidateCard(b);
    // Notifications for a position already sent, such as thumb-track then thumb-position at the
    // same place, send nothing.
    if (value == card.analogSent) return;
    card.analogSent = value;
    Show(session_.SetAnalog(static_cast<std::uint32_t>(b), value));
    return;
  }
}

// --- the event loop -------------------------------------------------------------------------

bool PanelFrame::PreTranslateMessage(MSG& msg) {
  // Dialog keys are handled before TranslateMessage and DispatchMessageW see the message.
  return HandleDialogKey(hwnd_, msg);
}

bool PanelFrame::RunOnce(DWORD timeoutMs) {
  // Pumping before the wait takes what completed already and resets the event, so the wait sleeps
  // until something new happens.
  PumpConnection();
  HANDLE watched = session_.Client().Connected()
                       ? reinterpret_cast<HANDLE>(session_.Client().WaitHandle())
                       : nullptr;
  // MWMO_INPUTAVAILABLE returns at once when input is already queued, even input that an earlier
  // peek saw.
  MsgWaitForMultipleObjectsEx(watched != nullptr ? 1 : 0, &watched, timeoutMs, QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
  // Pumped again for whatever woke the wait; a wake by messages alone finds nothing new.
  PumpConnection();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit code is kept for RunPanelLoop to return.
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

int RunPanelLoop(PanelFrame& frame) {
  while (frame.RunOnce(INFINITE)) {
  }
  return frame.QuitCode();
}

// --- window procedures ----------------------------------------------------------------------

LRESULT CALLBACK PanelFrame::FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<PanelFrame*>(create->lpCreateParams);
    // hwnd_ is set here because messages sent inside CreateWindowExW come before it returns the
    // handle.
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<PanelFrame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return GuardedWindowProc(0, [&] { return self->HandleFrame(message, wParam, lParam); });
}

LRESULT CALLBACK PanelFrame::CardsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<PanelFrame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // cards_ is null while the area is being created and after WM_DESTROY; those messages go to the
  // default procedure.
  if (self == nullptr || self->cards_ == nullptr)
    return DefWindowProcW(hwnd, message, wParam, lParam);
  return GuardedWindowProc(0, [&] { return self->HandleCards(message, wParam, lParam); });
}

LRESULT PanelFrame::HandleFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  // dialogFocus_ sees each frame message first and may take it.
  if (dialogFocus_.Handle(hwnd_, message, wParam, lParam)) return 0;
  switch (message) {
    case WM_SIZE:
      // WM_SIZE can arrive before CreateControls has made the children.
      if (cards_ != nullptr) LayOutFrame();
      return 0;
    case WM_TIMER:
      if (wParam == kRetryTimer) TryAttach();
      return 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == boardList_ && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT index = SendMessageW(boardList_, CB_GETCURSEL, 0, 0);
        if (index >= 0) ShowCard(static_cast<std::size_t>(index));
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == status_) {
        auto dc = reinterpret_cast<HDC>(wParam);
        switch (session_.Status()) {
          case PanelSession::State::NotAttached:
            SetTextColor(dc, RGB(0x6a, 0x4a, 0x00));
            SetBkColor(dc, RGB(0xff, 0xf3, 0xc4));
            SetDCBrushColor(dc, RGB(0xff, 0xf3, 0xc4));
            // DC_BRUSH, with its colour set, gives the line's background without making a brush.
            return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
          case PanelSession::State::Attaching:
            // While attaching, the line keeps the default colours.
            break;
          case PanelSession::State::Attached:
            SetTextColor(dc, RGB(0x11, 0x44, 0x11));
            SetBkColor(dc, RGB(0xd9, 0xf2, 0xd9));
            SetDCBrushColor(dc, RGB(0xd9, 0xf2, 0xd9));
            return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
        }
      }
      break;
    case WM_DPICHANGED: {
      // HIWORD of wParam is the window's new DPI.
      dpi_ = HIWORD(wParam);
      MakeFonts();
      for (HWND control : {status_, boardList_, cards_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
      for (const CardItem& card : cardItems_)
        SendMessageW(card.unplugged, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      // The system's suggested rectangle gives the size for the new DPI.
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      LayOutFrame();
      // Card sizes are in scaled pixels, so the cards are laid out again as well.
      LayOutCards();
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(hwnd_, kRetryTimer);
      // Clearing the handles keeps the destructor from destroying the window again and stops
      // CardsProc forwarding.
      hwnd_ = nullptr;
      cards_ = nullptr;
      if (quitOnDestroy_) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT PanelFrame::HandleCards(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      LayOutCards();
      // FALSE: WM_PAINT paints everything, so no erase is needed.
      InvalidateRect(cards_, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole by WM_PAINT
    case WM_PAINT: {
      const PaintDc paint(cards_);
      const RECT& dirty = paint.Dirty();
      // The buffer reaches the dirty rectangle's right and bottom, so coordinates stay the same in
      // it; if it could not be made, painting goes straight to the window.
      BackBuffer buffer(paint.Get(), dirty.right, dirty.bottom);
      HDC dc = buffer.Get() != nullptr ? buffer.Get() : paint.Get();
      Paint(dc, dirty);
      if (buffer.Get() != nullptr)
        BitBlt(paint.Get(), dirty.left, dirty.top, dirty.right - dirty.left,
               dirty.bottom - dirty.top, dc, dirty.left, dirty.top, SRCCOPY);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client{};
      GetClientRect(cards_, &client);
      // WM_PRINTCLIENT paints the whole client area into the DC it is given.
      Paint(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_VSCROLL: {
      RECT client{};
      GetClientRect(cards_, &client);
      const int line = Scale(kLineStep);
      // A page is the view less one line, at least one line, so one line of the last view stays in
      // sight.
      const int page = std::max(line, static_cast<int>(client.bottom) - line);
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          Scroll(scrollY_ - line);
          break;
        case SB_LINEDOWN:
          Scroll(scrollY_ + line);
          break;
        case SB_PAGEUP:
          Scroll(scrollY_ - page);
          break;
        case SB_PAGEDOWN:
          Scroll(scrollY_ + page);
          break;
        case SB_TOP:
          Scroll(0);
          break;
        case SB_BOTTOM:
          // Scroll clamps documentHeight_ to the last page.
          Scroll(documentHeight_);
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO info = ScrollInfo(SIF_TRACKPOS);
          GetScrollInfo(cards_, SB_VERT, &info);
          // nTrackPos is read in full, not from the 16-bit position in wParam.
          Scroll(info.nTrackPos);
          break;
        }
        default:
          break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Three lines per notch: a delta of +120 scrolls up 3 * 24 design pixels; partial deltas
      // scroll in proportion.
      Scroll(scrollY_ - GET_WHEEL_DELTA_WPARAM(wParam) * 3 * Scale(kLineStep) / WHEEL_DELTA);
      return 0;
    case WM_GETDLGCODE:
      // The area takes arrows, characters and Tab itself and handles them in WM_KEYDOWN.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
    case WM_SETFOCUS:
      // Focus that arrives with no switch focused goes to the first switch.
      if (focusBoard_ < 0) MoveFocus(0);
      if (focusBoard_ >= 0) InvalidateCard(static_cast<std::size_t>(focusBoard_));
      DescribeFocus();
      return 0;
    case WM_KILLFOCUS:
      // A press by Space ends when the focus goes, since its key-up would not come here.
      if (heldByKey_) ReleaseHeld();
      if (focusBoard_ >= 0) InvalidateCard(static_cast<std::size_t>(focusBoard_));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(cards_);
      const auto [board, index] = SwitchAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // A click off a switch, or while one is held, only focuses the area.
      if (board < 0 || heldBoard_ >= 0) return 0;
      FocusSwitch(board, index);
      heldByKey_ = false;
      // With the capture, the button-up comes here even when released outside the area.
      SetCapture(cards_);
      PressHeld(board, index);
      return 0;
    }
    case WM_LBUTTONUP:
      // The button-up ends only a mouse press, not one held by Space.
      if (heldBoard_ >= 0 && !heldByKey_) ReleaseHeld();
      return 0;
    case WM_CAPTURECHANGED:
      // The capture taken away with the button still down ends the press.
      if (heldBoard_ >= 0 && !heldByKey_ && reinterpret_cast<HWND>(lParam) != cards_) ReleaseHeld();
      return 0;
    case WM_KEYDOWN: {
      const Grid* grid =
          focusBoard_ >= 0
              ? GridOf(cardItems_[static_cast<std::size_t>(focusBoard_)], PanelCardKind::Switches)
              : nullptr;
      // Up and Down step by the focused board's row of columns, or by one when no board has
      // switches in focus.
      const int row = grid != nullptr ? grid->columns : 1;
      switch (wParam) {
        case VK_LEFT:
          MoveFocus(-1);
          return 0;
        case VK_RIGHT:
          MoveFocus(1);
          return 0;
        case VK_UP:
          MoveFocus(-row);
          return 0;
        case VK_DOWN:
          MoveFocus(row);
          return 0;
        case VK_PRIOR:
          SendMessageW(cards_, WM_VSCROLL, SB_PAGEUP, 0);
          return 0;
        case VK_NEXT:
          SendMessageW(cards_, WM_VSCROLL, SB_PAGEDOWN, 0);
          return 0;
        case VK_TAB:
          TabWithinCards(cards_, GetKeyState(VK_SHIFT) < 0);
          return 0;
        case VK_SPACE:
          // Held keys repeat: the first one alone presses.
          if ((lParam & (1 << 30)) == 0 && focusBoard_ >= 0 && heldBoard_ < 0) {
            heldByKey_ = true;
            PressHeld(focusBoard_, focusSwitch_);
          }
          return 0;
        default:
          break;
      }
      break;
    }
    case WM_KEYUP:
      if (wParam == VK_SPACE && heldByKey_) ReleaseHeld();
      return 0;
    case WM_CHAR:
      return 0;
    case WM_COMMAND:
      // The check boxes and sliders are children of the area, so their WM_COMMAND and WM_HSCROLL
      // come here.
      OnCardCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_HSCROLL:
      OnSlider(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      auto dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // Check boxes on a card are drawn on the card's window colour, not the dialog colour.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    default:
      break;
  }
  return DefWindowProcW(cards_, message, wParam, lParam);
}
