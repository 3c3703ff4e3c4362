// The panel window in plain Win32: a view over PanelSession, as the Qt panel is. Its status
// line, a board list that jumps to a board's card, and one card area that paints every card
// itself (lamps, 7-segment digits, switch buttons), scrolled, painting only what is in view;
// each card's "unplugged" toggle and analog slider are standard controls inside the area. Where
// the cards' parts go and what the mouse and keys do to the switches are the core's
// (PanelCardStack, PanelSwitchRules); this paints them and routes the input.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlFace.h"
#include "DialogKeys.h"
#include "PanelCard.h"
#include "PanelGeometry.h"
#include "PanelSession.h"
#include "PanelSwitchRules.h"
#include "WinHandles.h"

class ScreenReaderNames;

class PanelWindow final : private PanelView {
 public:
  // endpoint: a fixed endpoint, or empty for the newest running console. Creates the window
  // hidden and tries to attach once; while detached it tries again every kRetryMs.
  explicit PanelWindow(std::string endpoint);
  ~PanelWindow();
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  // Shows the window, first moved onto a monitor when it is (partly) off every one.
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
  std::size_t CardCount() const { return cardViews_.size(); }
  HWND UnpluggedOf(std::size_t board) const;
  HWND AnalogOf(std::size_t board) const;  // null when the board has no analog input
  // A control of a board's card (index into its controls): its face, and for an encoder its
  // spin control's rate box and buttons (null for other kinds).
  HWND ControlFaceOf(std::size_t board, std::size_t control) const;
  HWND SpinRateOf(std::size_t board, std::size_t control) const;
  HWND SpinButtonOf(std::size_t board, std::size_t control, bool clockwise) const;
  UINT Dpi() const { return dpi_; }

  // Where a channel of a board's card is drawn now, in the card area's client coordinates
  // (scrolled); empty when the board has no such channel. kind Switches: the button; Leds and
  // Datalines: the lamp; Digits: segment (0..6 = a..g, 7 = the point) of the digit.
  RECT ChannelRect(std::size_t board, PanelCardKind kind, std::size_t index, int segment = 0) const;
  // A digit's dark face, which holds every segment; empty when there is no such digit.
  RECT GlyphRect(std::size_t board, std::size_t index) const;
  // The switch the keyboard is on (board, index in the card); board -1 for none.
  std::pair<int, int> FocusedSwitch() const;
  // The card area's scroll position, in pixels from the top of the first card.
  int ScrollPosition() const { return scrollY_; }
  // The top of a board's card in the scrolled area (client coordinates).
  int CardTop(std::size_t board) const;
  // Scrolls the card of board to the top of the view, as far as the area scrolls.
  void ShowCard(std::size_t board);

  static constexpr int kRetryMs = PanelSession::kRetryMs;

 private:
  // One board's card: what it shows and its two standard controls.
  struct ControlView {
    std::unique_ptr<ControlFace> face;
    HWND spinLeft = nullptr, rate = nullptr, spinRight = nullptr;
  };
  struct CardView {
    HWND unplugged = nullptr;
    HWND analog = nullptr;
    std::int32_t analogSent = -1;
    bool controlsShown = false;
    std::vector<ControlView> controls;
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CardsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The cards' toggles and sliders: Tab goes on through the cards (TabWithinCards).
  static LRESULT CALLBACK CardControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
  LRESULT HandleWindow(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleCards(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT StatusColours(HDC dc);
  // The DPI kept and the fonts at it, on every control (WM_DPICHANGED).
  void Rescale(UINT dpi);

  void CreateControls();
  void MakeFonts();
  void LayOutFrame();
  void LayOutCards();
  RECT View() const;
  void Scroll(int to);
  void ScrollBy(UINT code);
  void PlaceCardControls();
  void PumpConnection();
  void Show(PanelSessionChange change);
  // What a change of the session shows (PanelView).
  void ShowStatus() override;
  void ShowStates() override;
  void Detached() override;
  void RebuildCards() override;
  CardView MakeCardView(const PanelCardLayout& layout, std::size_t board);
  void MakeControlViews(CardView& card, const PanelCardLayout& layout, std::size_t board);
  void PaintControls(HDC dc, std::size_t board, const PanelBoardState& state);
  // What a control's face or spin button asks goes to the console.
  void SendControl(std::size_t board, std::size_t control, const PanelControlAsk& ask);
  // The card's child windows (toggle, slider, controls' faces and spin parts), in Tab order.
  static std::vector<HWND> ChildrenOf(const CardView& card);
  void DestroyCards();
  void Paint(HDC dc, const RECT& dirty);
  void PaintCard(HDC dc, std::size_t board, const PanelBoardState& state, const RECT& dirty);
  void PaintHeader(HDC dc, std::size_t board, const PanelBoardState& state);
  void PaintSection(HDC dc, std::size_t board, const PanelCardStack::Section& section,
                    const PanelBoardState& state, const RECT& dirty);
  void PaintSwitch(HDC dc, PanelSwitchRef ref, const RECT& cell, bool closed);
  void PaintAnalog(HDC dc, std::size_t board);
  void InvalidateCard(std::size_t board);
  const PanelBoardState* StateOf(std::size_t board) const;
  int Scale(int designPixels) const;
  // A place of the cards' document in the card area's client coordinates.
  RECT InView(const PanelRect& place) const;

  // The switches' input: what the rules send goes to the console; the focus moved is shown.
  void SendSwitch(const std::optional<PanelSwitchSend>& sent);
  void FocusMoved(int before);
  void MoveFocus(int step);
  void MouseDown(POINT point);
  bool KeyDown(WPARAM key, LPARAM flags);
  void TabWithinCards(HWND from, bool back);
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
  std::vector<PanelCardLayout> cardLayouts_;
  std::vector<CardView> cardViews_;
  PanelCardStack stack_;
  int scrollY_ = 0;
  // Every card's switches as one run for the mouse and the keyboard.
  PanelSwitchRules switchRules_;
  bool showingStates_ = false;  // the controls are set from a state: their changes send nothing
};

// Runs the thread's event loop for the window until WM_QUIT; returns its code.
int RunPanelLoop(PanelWindow& frame);
