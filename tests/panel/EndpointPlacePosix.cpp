/*
 * Makes a fresh directory with mkdtemp and names it in XDG_RUNTIME_DIR. Leaving unsets that
 * variable and CORVALA_SIM_RACK, then deletes the directory and everything in it.
 */
#include <cstdlib>
#include <filesystem>

#include "EndpointPlace.h"

std::string EnterOwnEndpointPlace() {
  unsetenv("CORVALA_SIM_RACK");
  char pattern[] = "/tmp/panel-endpoint-XXXXXX";
  // On failure the place is empty, and Leave then deletes nothing.
  if (mkdtemp(pattern) == nullptr) return {};
  setenv("XDG_RUNTIME_DIR", pattern, 1);  // mkdtemp makes it 0700
  return pattern;
}

void LeaveOwnEndpointPlace(const std::string& place) {
  unsetenv("CORVALA_SIM_RACK");
  unsetenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  if (!place.empty()) std::filesystem::remove_all(place, ignored);
}

void UseRackFile(const std::string& path) {
  setenv("CORVALA_SIM_RACK", path.c_str(), 1);
}
