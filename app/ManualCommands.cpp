#include "ManualCommands.h"

#include <cstdint>

#include "BoardRegistry.h"
#include "IntText.h"

namespace {

// The one road of the four output commands: the board behind the selected line, its gate
// count above 0, the number text converted (ConvertError: no call), one call through the
// registry's table. A board is only listed once a complete table is attached, so the table
// holds every operation here.
template <class Call>
void GatedCall(int selected, std::int32_t BOARDCAPS::*gate, const std::string& numberText,
               Call call) {
  const std::optional<SelectedBoard> board = BoardAt(selected);
  if (!board || board->caps->*gate <= 0) return;
  const std::int32_t number = StrToInt(numberText);
  call(RegistryTable(), board->handle, number);
}

}  // namespace

std::optional<SelectedBoard> BoardAt(int selected) {
  if (selected < 0) return std::nullopt;
  const BoardRegistryLists& registry = Registry();
  const auto s = static_cast<std::size_t>(selected);
  if (s >= registry.BoardHandles.size() || s >= registry.BoardIds.size() ||
      s >= registry.CardList.size()) {
    return std::nullopt;
  }
  return SelectedBoard{registry.BoardHandles[s], &registry.BoardIds[s], &registry.CardList[s].caps};
}

void SendCharacterCommand(int selected, const std::string& text, const std::string& firstText) {
  GatedCall(selected, &BOARDCAPS::n7SegmentCount, firstText,
            [&text](const DeviceTable& table, CorvalaHandle handle, std::int32_t first) {
              table.SevenSegment_Display(handle, text.empty() ? nullptr : text.c_str(), first);
            });
}

void LedCommand(int selected, const std::string& ledText, bool on) {
  GatedCall(selected, &BOARDCAPS::nLEDCount, ledText,
            [on](const DeviceTable& table, CorvalaHandle handle, std::int32_t led) {
              table.LED_Set(handle, led, on);
            });
}

void BrightnessCommand(int selected, const std::string& levelText) {
  // The level belongs to the digits' display, so the digit count is the gate.
  GatedCall(selected, &BOARDCAPS::n7SegmentCount, levelText,
            [](const DeviceTable& table, CorvalaHandle handle, std::int32_t level) {
              table.Brightness_Set(handle, level);
            });
}

void DatalineCommand(int selected, const std::string& lineText, bool on) {
  GatedCall(selected, &BOARDCAPS::nDatalineCount, lineText,
            [on](const DeviceTable& table, CorvalaHandle handle, std::int32_t line) {
              table.Dataline_Set(handle, line, on);
            });
}

std::optional<std::string> AnalogGetValueCommand(int selected) {
  const auto board = BoardAt(selected);
  if (!board) return std::nullopt;
  // A board without an analog input leaves the value untouched, so the line shows 0.
  std::int32_t value = 0;
  const CorvalaResult result = RegistryTable().Analog_GetValue(board->handle, 0, &value);
  return *board->id + "  Analog Value:" + IntToStr(value) + " " + IntToStr(result);
}
