// A board check-out in Qt: the switch map with its summary, the walks over the outputs with the
// operator's marks, the analog figures with a plot, and the report; the Qt controls of a
// CheckOutFront, opened from the console's board list. Every control has an accessible name
// and an access key, and the walk's commands have keys of their own.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "CheckOutFront.h"

class FormFront;
class OutputMapWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SwitchMapWidget;
class UiTimer;

class CheckOutWindow : public QWidget, public CheckOutFront {
  Q_OBJECT
 public:
  // The map is repainted at most this often, however fast the events come: a frame at 60 Hz
  // (16.7 ms), rounded up to the timer's whole milliseconds.
  static constexpr int kFrameMs = 17;

  CheckOutWindow(const FormFront& form, CheckOutBoard board, QWidget* parent = nullptr);
  ~CheckOutWindow() override;

  CorvalaHandle Handle() const { return handle_; }
  // The board's line in the board list (CheckOutBoard::line).
  int BoardLine() const { return line_; }
  QPushButton* Button(CheckOutCommand command) const;
  QLineEdit* Field(CheckOutField field) const;
  SwitchMapWidget* Map() const { return map_; }
  OutputMapWidget* Outputs() const { return outputs_; }
  QCheckBox* StayOnMark() const { return stayOnMark_; }
  QLabel* Label(CheckOutLine line) const { return lines_[static_cast<std::size_t>(line)]; }
  // Where "Save report…" asks for the file; tests answer it themselves. An empty answer
  // saves nothing.
  void SetSavePathChooser(std::function<QString()> chooser) { choosePath_ = std::move(chooser); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class Plot;

  void BuildControls();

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

  CorvalaHandle handle_ = 0;
  int line_ = -1;
  std::map<CheckOutCommand, QPushButton*> buttons_;
  std::map<CheckOutField, QLineEdit*> fields_;
  SwitchMapWidget* map_ = nullptr;
  OutputMapWidget* outputs_ = nullptr;
  QCheckBox* stayOnMark_ = nullptr;
  std::array<QLabel*, kCheckOutLines> lines_{};
  QWidget* analogGroup_ = nullptr;
  Plot* plot_ = nullptr;
  QTimer* frame_ = nullptr;
  UiTimer* walkTimer_ = nullptr;
  UiTimer* analogTimer_ = nullptr;
  std::function<QString()> choosePath_;
};
