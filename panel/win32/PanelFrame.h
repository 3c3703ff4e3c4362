// The panel window in plain Win32: a view over PanelSession, as the Qt panel is. Its status
// line, a board list that jumps to a board's card, and one card area that paints every card
// itself (lamps, 7-segment digits, switch buttons), scrolled, painting only what is in view;
// each card's "unplugged" toggle and analog slider are standard controls inside the area.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DialogKeys.h"
#include "PanelCard.h"
#include "PanelSession.h"
#include "WinHandles.h"

class ScreenReaderNames;

class PanelFrame final : private PanelView {
 public:
  // endpoint: a fixed endpoint, or empty for the newest running console. Creates the window
  // hidden and tries to attach once; while detached it tries again every kRetryMs.
  explicit PanelFrame(std::string endpoint);
  ~PanelFrame();
  PanelFrame(const PanelFrame&) = delete;
  PanelFrame& operator=(const PanelFrame&) = delete;

  HWND Handle() const { return hwnd_; }
  void Show(int command = SW_SHOWNORMAL);
  // Once the window is destroyed, the thread's message loop ends (the program's window).
  void QuitOnDestroy() { quitOnDestroy_ = true; }

  // One turn of the thread's event loop: waits up to timeoutMs for a message or for the
  // connection to the console, then takes what the connection has and runs every message
  // waiting (with the window's dialog keys). False once WM_QUIT came (its code in QuitCode).
  bool RunOnce(DWORD timeoutMs);
  int QuitCode() const { return quitCode_; }
  // The dialog keys for a message taken from the queue: true when it was handled.
  bool PreTranslateMessage(MSG& msg);

  // Tries to attach now (the retry timer does it by itself).
  void TryAttach();
  const PanelSession& Session() const { return session_; }

  // The controls, for tests and for screen readers.
  HWND StatusLine() const { return status_; }
  HWND BoardList() const { return boardList_; }
  HWND CardArea() const { return cards_; }
  std::size_t CardCount() const { return cardItems_.size(); }
  HWND UnpluggedOf(std::size_t board) const;
  HWND AnalogOf(std::size_t board) const;  // null when the board has no analog input
  UINT Dpi() const { return dpi_; }

  // Where a channel of a board's card is drawn now, in the card area's client coordinates
  // (scrolled); empty when the board has no such channel. kind Switches: the button; Leds and
  // Datalines: the lamp; Digits: segment (0..6 = a..g, 7 = the point) of the digit.
  RECT ChannelRect(std::size_t board, PanelCardKind kind, std::size_t index, int segment = 0) const;
  // The switch the keyboard is on (board, index in the card); board -1 for none.
  std::pair<int, int> FocusedSwitch() const { return {focusBoard_, focusSwitch_}; }
  // The card area's scroll position, in pixels from the top of the first card.
  int ScrollPosition() const { return scrollY_; }
  // The top of a board's card in the scrolled area (client coordinates).
  int CardTop(std::size_t board) const;
  // Scrolls the card of board to the top of the view, as far as the area scrolls.
  void ShowCard(std::size_t board);

  static constexpr int kRetryMs = PanelSession::kRetryMs;

 private:
  // One cell grid of a card: where it starts in the card and how it wraps.
  struct Grid {
    PanelCardKind kind;
    std::string title;
    std::int32_t first = 0;
    std::size_t count = 0;
    int titleTop = 0;  // in the card, from its top
    int top = 0;
    int columns = 1;
    SIZE cell{};
  };
  struct CardItem {
    PanelCardLayout layout;
    std::vector<Grid> grids;
    int top = 0;  // in the document, from the top of the first card
    int height = 0;
    int analogTop = -1;  // the slider's row, in the card
    HWND unplugged = nullptr;
    HWND analog = nullptr;
    std::int32_t analogSent = -1;
    bool controlsShown = false;
  };

  static LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CardsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The cards' toggles and sliders: Tab goes on through the cards (TabWithinCards).
  static LRESULT CALLBACK CardControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
  LRESULT HandleFrame(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleCards(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  void MakeFonts();
  void LayOutFrame();
  void LayOutCards();
  void Scroll(int to);
  void PlaceCardControls();
  // The card area's measures at the window's DPI: its client rectangle, the gap around the
  // cards, the padding inside one, a card's width and its width inside the padding.
  struct CardMeasures {
    RECT client{};
    int gap = 0;
    int pad = 0;
    int cardWidth = 0;
    int inner = 0;
  };
  CardMeasures Measures() const;
  void PumpConnection();
  void Show(PanelSessionChange change);
  // What a change of the session shows (PanelView).
  void ShowStatus() override;
  void ShowStates() override;
  void Detached() override;
  void RebuildCards() override;
  void DestroyCards();
  void Paint(HDC dc, const RECT& dirty);
  void PaintCard(HDC dc, const CardItem& card, const PanelBoardState& state, int top,
                 const RECT& dirty);
  void InvalidateCard(std::size_t board);
  const PanelBoardState* StateOf(std::size_t board) const;
  int Scale(int designPixels) const;
  SIZE CellSize(PanelCardKind kind) const;
  RECT CellRect(const CardItem& card, const Grid& grid, std::size_t index) const;
  const Grid* GridOf(const CardItem& card, PanelCardKind kind) const;
  // The switch under a point of the card area: (board, index), or board -1.
  std::pair<int, int> SwitchAt(POINT point) const;
  void PressHeld(int board, int index);
  void ReleaseHeld();
  void MoveFocus(int step);
  void TabWithinCards(HWND from, bool back);
  void FocusSwitch(int board, int index);
  void DescribeFocus();
  void OnCardCommand(HWND control, int code);
  void OnSlider(HWND slider, int code);

  PanelSession session_;
  HWND hwnd_ = nullptr;
  HWND status_ = nullptr;
  HWND boardList_ = nullptr;
  HWND cards_ = nullptr;
  UINT dpi_ = 96;
  UniqueFont font_;
  UniqueFont boldFont_;
  UniqueFont smallFont_;
  std::unique_ptr<ScreenReaderNames> names_;
  // The cards' controls' names, given back when the cards go.
  std::unique_ptr<ScreenReaderNames> cardNames_;
  DialogFocus dialogFocus_;
  bool quitOnDestroy_ = false;
  int quitCode_ = 0;
  bool retrying_ = false;
  std::vector<CardItem> cardItems_;
  int documentHeight_ = 0;
  int scrollY_ = 0;
  // The switch held down by the mouse or the space bar, and the one the keyboard is on.
  int heldBoard_ = -1, heldSwitch_ = -1;
  bool heldByKey_ = false;
  int focusBoard_ = -1, focusSwitch_ = -1;
  bool showingStates_ = false;  // the controls are set from a state: their changes send nothing
};

// Runs the thread's event loop for the window until WM_QUIT; returns its code.
int RunPanelLoop(PanelFrame& frame);
