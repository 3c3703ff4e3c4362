// A place of a test's own for its endpoint and its files, so that it never meets a real
// console. On POSIX a private runtime directory that XDG_RUNTIME_DIR names (where the library
// serves); on Windows, whose endpoints are pipes named by user and process, a scratch
// directory for files only. Leave undoes what Enter did; both clear CORVALA_SIM_RACK.
#pragma once

#include <string>

std::string EnterOwnEndpointPlace();
void LeaveOwnEndpointPlace(const std::string& place);
// Points CORVALA_SIM_RACK at path.
void UseRackFile(const std::string& path);
