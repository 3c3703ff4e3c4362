// One board of the rack as a card: identifier, type and date; its LEDs, digits, data lines
// and switches; an analog slider when it has an analog input; an "unplugged" toggle.
#pragma once

#include <QFrame>
#include <cstdint>

#include <vector>

#include "PanelControls.h"
#include "PanelProtocol.h"

class ControlFace;
class QPushButton;
class QSpinBox;
class QCheckBox;
class QLabel;
class QSlider;
class LampGrid;
class SegmentDisplay;
class SwitchPad;

class CardView : public QFrame {
  Q_OBJECT
 public:
  CardView(std::uint32_t index, const PanelBoardInfo& info, QWidget* parent);

  // Shows the board's state; the shape (channel counts) must be the card's.
  void ShowState(const PanelBoardState& state);

  const PanelBoardInfo& Info() const { return info_; }
  LampGrid* Leds() const { return leds_; }
  LampGrid* Datalines() const { return datalines_; }
  SegmentDisplay* Digits() const { return digits_; }
  SwitchPad* Switches() const { return switches_; }
  QSlider* Analog() const { return analog_; }
  QCheckBox* Unplugged() const { return unplugged_; }
  QLabel* Status() const { return status_; }
  // A control's face, the line saying where it stands and, for an encoder, its spin control
  // (rate box, left and right buttons; null for other kinds), by index into the board's
  // controls.
  struct ControlRow {
    ControlFace* face = nullptr;
    QLabel* value = nullptr;
    QSpinBox* rate = nullptr;
    QPushButton* spinLeft = nullptr;
    QPushButton* spinRight = nullptr;
  };
  const std::vector<ControlRow>& Controls() const { return controls_; }

 signals:
  void switchChanged(std::uint32_t board, std::int32_t number, std::int32_t direction);
  void analogChanged(std::uint32_t board, std::int32_t value);
  void unpluggedChanged(std::uint32_t board, bool unplugged);
  void controlAsked(std::uint32_t board, std::uint32_t control, const PanelControlAsk& ask);

 private:
  std::uint32_t index_;
  PanelBoardInfo info_;
  QLabel* status_ = nullptr;
  QCheckBox* unplugged_ = nullptr;
  LampGrid* leds_ = nullptr;
  SegmentDisplay* digits_ = nullptr;
  LampGrid* datalines_ = nullptr;
  SwitchPad* switches_ = nullptr;
  QSlider* analog_ = nullptr;
  QLabel* analogValue_ = nullptr;
  std::vector<ControlRow> controls_;

  void AddControls(class QVBoxLayout* layout);
};
