// One board of the rack as a card: identifier, type and date; its LEDs, digits, data lines
// and switches; an analog slider when it has an analog input; an "unplugged" toggle.
#pragma once

#include <QFrame>
#include <cstdint>

#include "PanelProtocol.h"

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

 signals:
  void switchChanged(std::uint32_t board, std::int32_t number, std::int32_t direction);
  void analogChanged(std::uint32_t board, std::int32_t value);
  void unpluggedChanged(std::uint32_t board, bool unplugged);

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
};
