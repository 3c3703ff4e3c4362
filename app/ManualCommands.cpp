#include "ManualCommands.h"

#include <cstdint>

#include "BoardRegistry.h"
#include "IntText.h"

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
  const auto board = BoardAt(selected);
  if (!board || board->caps->n7SegmentCount <= 0) return;
  const std::int32_t first = StrToInt(firstText);
  const auto display = RegistryTable().SevenSegment_Display;
  if (display == nullptr) return;
  display(board->handle, text.empty() ? nullptr : text.c_str(), first);
}

void LedCommand(int selected, const std::string& ledText, bool on) {
  const auto board = BoardAt(selected);
  if (!board || board->caps->nLEDCount <= 0) return;
  const std::int32_t led = StrToInt(ledText);
  const auto set = RegistryTable().LED_Set;
  if (set == nullptr) return;
  set(board->handle, led, on);
}

void BrightnessCommand(int selected, const std::string& levelText) {
  // The level belongs to the digits' display, so the digit count is the gate.
  const auto board = BoardAt(selected);
  if (!board || board->caps->n7SegmentCount <= 0) return;
  const std::int32_t level = StrToInt(levelText);
  const auto set = RegistryTable().Brightness_Set;
  if (set == nullptr) return;
  set(board->handle, level);
}

void DatalineCommand(int selected, const std::string& lineText, bool on) {
  const auto board = BoardAt(selected);
  if (!board || board->caps->nDatalineCount <= 0) return;
  const std::int32_t line = StrToInt(lineText);
  const auto set = RegistryTable().Dataline_Set;
  if (set == nullptr) return;
  set(board->handle, line, on);
}

std::optional<std::string> AnalogGetValueCommand(int selected) {
  const auto board = BoardAt(selected);
  if (!board) return std::nullopt;
  const auto get = RegistryTable().Analog_GetValue;
  if (get == nullptr) return std::nullopt;
  // A board without an analog input leaves the value untouched, so the line shows 0.
  std::int32_t value = 0;
  const CorvalaResult result = get(board->handle, 0, &value);
  return *board->id + "  Analog Value:" + IntToStr(value) + " " + IntToStr(result);
}
