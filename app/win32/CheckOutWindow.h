// A board check-out in plain Win32: the switch map with its summary, the walks over the outputs
// with the operator's marks, the analog figures with a plot, and the report; the Win32
// controls of a CheckOutFront, opened from the console's board list. Its commands, fields and
// texts are the ones of CheckOutControls, shared with the Qt window. Every control has a screen
// reader's name, the buttons and fields their access keys (Alt+letter), and the walk's commands a
// single letter of their own while the focus is not in a field.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CheckOutFront.h"
#include "DialogKeys.h"
#include "WinHandles.h"

class FormFront;
class OutputMapControl;
class ScreenReaderNames;
class SwitchMapControl;
class UiTimer;

class CheckOutWindow : public CheckOutFront {
 public:
  // The map is repainted at most this often, however fast the events come: a frame at 60 Hz
  // (16.7 ms), rounded up to the timer's whole milliseconds.
  static constexpr UINT kFrameMs = 17;

  // A top-level window owned by owner, shown. onDestroyed is told the board's line
  // (CheckOutBoard::line) once its window is gone
  // (closed by the operator); it must not destroy this object from inside the call.
  CheckOutWindow(const FormFront& form, CheckOutBoard board, HWND owner,
                 std::function<void(int)> onDestroyed);
  // Closes the check-out (its walked outputs off) and the window when it is still open.
  ~CheckOutWindow() override;
  CheckOutWindow(const CheckOutWindow&) = delete;
  CheckOutWindow& operator=(const CheckOutWindow&) = delete;

  // The window; null once it has been destroyed.
  HWND Handle() const { return hwnd_; }
  CorvalaHandle Board() const { return board_; }
  int BoardLine() const { return line_; }
  HWND Button(CheckOutCommand command) const;
  HWND Field(CheckOutField field) const;
  SwitchMapControl& Map() const { return *map_; }
  OutputMapControl& Outputs() const { return *outputs_; }
  HWND StayOnMark() const { return stayOnMark_; }
  HWND Label(CheckOutLine line) const { return lines_[static_cast<std::size_t>(line)]; }
  HWND Plot() const { return plot_; }
  // Every control the operator reaches or reads, in Z order (the Tab order of those that take
  // the focus), with the name a screen reader gets for it.
  const std::vector<std::pair<HWND, std::wstring>>& NamedControls() const { return named_; }
  // The pixels per inch the window is laid out for now.
  UINT Dpi() const { return dpi_; }

  // Where "Save report…" asks for the file (GetSaveFileNameW unless replaced); tests answer
  // it themselves. An empty answer saves nothing.
  void SetSavePathChooser(std::function<std::wstring()> chooser) {
    choosePath_ = std::move(chooser);
  }
  // Brings the open window to the front.
  void Raise();

  // For a message taken from the queue, before it is dispatched: the command letters while
  // the focus is not in a field, then the dialog keys. True when it was handled (then it must
  // not be dispatched).
  bool PreTranslateMessage(MSG& msg);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PlotProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void LayOut();
  void OnCommand(int id, int code);
  void PaintPlot(HWND plot);
  void DrawColours(const DRAWITEMSTRUCT& item);
  void Destroyed();

  // CheckOutView
  void SetWalkTimer(const TimerSettings& settings) override;
  void SetAnalogTimer(const TimerSettings& settings) override;
  void ShowSaveError(const std::string& reason) override;
  // CheckOutFront
  std::string FieldText(CheckOutField field) const override;
  void SetFieldText(CheckOutField field, const std::string& text) override;
  void SetLineText(CheckOutLine line, const std::string& text) override;
  void EnableCommand(CheckOutCommand command, bool on) override;
  void FocusCommands() override;
  void EnableAnalog(bool on) override;
  void RepaintMap() override;
  void RepaintOutputs(const std::string& readerLine) override;
  void RepaintPlot() override;
  bool StayOnMarkChecked() const override;
  void SetStayOnMarkChecked(bool on) override;
  bool PutOnClipboard(const std::string& text) override;
  std::string AskSavePath() override;

  HWND hwnd_ = nullptr;
  CorvalaHandle board_ = 0;
  int line_ = -1;
  std::function<void(int)> onDestroyed_;
  std::unique_ptr<UiTimer> walkTimer_;
  std::unique_ptr<UiTimer> analogTimer_;
  UINT dpi_ = 96;
  UniqueFont font_;
  std::unique_ptr<ScreenReaderNames> names_;
  std::map<CheckOutCommand, HWND> buttons_;
  std::map<CheckOutField, HWND> fields_;
  std::map<CheckOutField, HWND> fieldLabels_;
  std::vector<std::pair<HWND, std::wstring>> named_;
  std::unique_ptr<SwitchMapControl> map_;
  std::unique_ptr<OutputMapControl> outputs_;
  HWND stayOnMark_ = nullptr;
  std::array<HWND, kCheckOutLines> lines_{};
  HWND colours_ = nullptr;
  HWND outputsBox_ = nullptr;
  HWND analogBox_ = nullptr;
  HWND plot_ = nullptr;
  DialogFocus dialogFocus_;
  std::function<std::wstring()> choosePath_;
};
