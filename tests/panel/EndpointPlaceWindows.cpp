/*
 * Makes a scratch directory under the system temporary directory, named after
 * CurrentPanelProcess() and a counter. Leaving deletes it; XDG_RUNTIME_DIR is never touched here.
 */
#include <stdlib.h>

#include <atomic>
#include <filesystem>

#include "EndpointPlace.h"
#include "PanelTransport.h"

std::string EnterOwnEndpointPlace() {
  _putenv_s("CORVALA_SIM_RACK", "");
  // Shared by every call in this process, so each entry gets a distinct name, such as
  // panel-endpoint-<process>-0 and then -1.
  static std::atomic<int> made{0};
  const std::filesystem::path place = std::filesystem::temp_directory_path() /
                                      ("panel-endpoint-" + std::to_string(CurrentPanelProcess()) +
                                       "-" + std::to_string(made.fetch_add(1)));
  std::error_code failed;
  std::filesystem::create_directories(place, failed);
  // A failed create gives an empty place, which Leave skips.
  return failed ? std::string() : place.string();
}

void LeaveOwnEndpointPlace(const std::string& place) {
  _putenv_s("CORVALA_SIM_RACK", "");
  std::error_code ignored;
  if (!place.empty()) std::filesystem::remove_all(place, ignored);
}

void UseRackFile(const std::string& path) {
  _putenv_s("CORVALA_SIM_RACK", path.c_str());
}
