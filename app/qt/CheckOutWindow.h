// A board check-out in Qt: the switch map with its summary, the walks over the outputs with the
// operator's marks, the analog figures with a plot, and the report; a view over CheckOutCore,
// opened from the console's board list. Every control has an accessible name and an access
// key, and the walk's commands have keys of their own.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "CheckOutControls.h"
#include "CheckOutCore.h"

class FormFront;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SwitchMapWidget;
class UiTimer;

class CheckOutWindow : public QWidget {
  Q_OBJECT
 public:
  // The map is repainted at most this often, however fast the events come: a frame at 60 Hz
  // (16.7 ms), rounded up to the timer's whole milliseconds.
  static constexpr int kFrameMs = 17;

  CheckOutWindow(const FormFront& form, CheckOutBoard board, QWidget* parent = nullptr);
  ~CheckOutWindow() override;

  CheckOutCore& Core() { return *core_; }
  CorvalaHandle Handle() const { return handle_; }
  QPushButton* Button(CheckOutCommand command) const;
  QLineEdit* Field(CheckOutField field) const;
  SwitchMapWidget* Map() const { return map_; }
  QLabel* SummaryLabel() const { return summary_; }
  QLabel* WalkLabel() const { return walk_; }
  QLabel* AnalogLabel() const { return analog_; }
  QLabel* StatusLabel() const { return status_; }
  // Where "Save report…" asks for the file; tests answer it themselves. An empty answer
  // saves nothing.
  void SetSavePathChooser(std::function<QString()> chooser) { choosePath_ = std::move(chooser); }
  // Runs a command as its button does.
  void Run(CheckOutCommand command);
  // The frame timer's work now: the switch texts and the map, when the coverage moved.
  void ShowSwitches();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class View;
  class Plot;

  void BuildControls(const CheckOutBoard& board);
  void ShowWalk();
  void ShowAnalog();
  void SaveReport();
  void FieldEdited(CheckOutField field);

  std::unique_ptr<View> view_;
  std::unique_ptr<CheckOutCore> core_;
  CorvalaHandle handle_ = 0;
  std::map<CheckOutCommand, QPushButton*> buttons_;
  std::map<CheckOutField, QLineEdit*> fields_;
  SwitchMapWidget* map_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* legend_ = nullptr;
  QLabel* walk_ = nullptr;
  QLabel* analog_ = nullptr;
  QLabel* status_ = nullptr;
  Plot* plot_ = nullptr;
  QTimer* frame_ = nullptr;
  UiTimer* walkTimer_ = nullptr;
  UiTimer* analogTimer_ = nullptr;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  std::function<QString()> choosePath_;
};
