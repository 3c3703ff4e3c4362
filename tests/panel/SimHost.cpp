// A tiny console for the panel tests: opens the simulated library, binds and enables every
// board, prints "ready <endpoint>" and then obeys one command a line on standard input:
//   led <board index> <led> <0|1>   Corvala_LED_Set_std; prints "ok <result>"
//   analog <board index>            Corvala_Analog_GetValue_std; prints "analog <result> <value>"
//   quit                            unbinds, closes, prints "bye" and exits
// Switch events are printed as "switch <handle> <number> <direction>".
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CorvalaAPI.h"
#include "PanelTransport.h"

namespace {

std::mutex printing;

void Say(const std::string& line) {
  std::lock_guard lock(printing);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool CORVALA_CALL OnSwitch(CorvalaHandle board, int32_t number, int32_t direction) {
  Say("switch " + std::to_string(board) + " " + std::to_string(number) + " " +
      std::to_string(direction));
  return true;
}

}  // namespace

int main() {
  const CorvalaResult opened = Corvala_OpenControllers_std();
  if (opened != API_RESULT_OK) {
    Say("failed " + std::to_string(opened));
    return 1;
  }
  uint32_t size = 0;
  Corvala_GetDeviceList_std(nullptr, &size, nullptr);
  std::vector<char> list(size + 1, '\0');
  Corvala_GetDeviceList_std(list.data(), &size, nullptr);
  std::vector<CorvalaHandle> handles;
  for (std::size_t p = 0; p + 1 < size && list[p] != '\0'; p += std::string(&list[p]).size() + 1) {
    CorvalaHandle handle = 0;
    Corvala_Bind_std(&list[p], &handle);
    handles.push_back(handle);
  }
  for (CorvalaHandle h : handles) {
    Corvala_Switch_Enable_Callback_std(h, 1, OnSwitch);
    Corvala_LED_Enable_std(h, 1);
    Corvala_7Segment_Enable_std(h, 1);
    Corvala_Analog_Enable_std(h, 1);
    Corvala_Brightness_Enable_std(h, 1);
  }
  Say("ready " + PanelEndpointOf(CurrentPanelProcess()));

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::size_t board = 0;
    if (command == "led") {
      int32_t led = 0, on = 0;
      in >> board >> led >> on;
      const CorvalaResult r =
          board < handles.size() ? Corvala_LED_Set_std(handles[board], led, on != 0) : -1;
      Say("ok " + std::to_string(r));
    } else if (command == "analog") {
      in >> board;
      int32_t value = -1;
      const CorvalaResult r =
          board < handles.size() ? Corvala_Analog_GetValue_std(handles[board], 0, &value) : -1;
      Say("analog " + std::to_string(r) + " " + std::to_string(value));
    } else if (command == "quit") {
      break;
    }
  }
  for (CorvalaHandle h : handles) Corvala_UnBind_std(h);
  Corvala_CloseControllers_std();
  Say("bye");
  return 0;
}
