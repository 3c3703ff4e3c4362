// Where the simulated library's panel endpoints live on POSIX, and how they are found: a Unix
// domain socket per console process in a directory private to the user. The transport over
// them is PanelTransport.h.
#pragma once

#include <sys/types.h>
#include <sys/un.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UniqueFd.h"

// An endpoint's file name: prefix, console process id, suffix.
inline constexpr std::string_view kPanelEndpointPrefix = "corvala-sim-";
inline constexpr std::string_view kPanelEndpointSuffix = ".sock";
// The endpoints' directory when XDG_RUNTIME_DIR will not do: this prefix and the user id.
inline constexpr std::string_view kPanelFallbackDirectoryPrefix = "/tmp/corvala-";

// The endpoints' directory: $XDG_RUNTIME_DIR when it is an absolute path to a directory owned
// by this user with no group or other access; otherwise PanelFallbackDirectory(), created with
// mode 0700 when create is set. Either must be a real directory (not a link, with or without
// trailing slashes, which are dropped from directory) owned by this user with mode 0700 or
// stricter; what is checked is the directory opened, not its name. Returns the open directory,
// or an empty one with error set when no such directory is there.
UniqueFd OpenPanelEndpointDirectory(bool create, std::string& directory, std::string& error);
// The same, for callers that need only the name.
bool PanelEndpointDirectory(bool create, std::string& directory, std::string& error);

// A path that reaches name inside the open directory itself, whatever happens to the names
// leading to it ("/proc/self/fd/<fd>/<name>").
std::string PanelPathIn(const UniqueFd& directory, std::string_view name);

// The fallback directory of this user: "/tmp/corvala-<uid>".
std::string PanelFallbackDirectory();

// "corvala-sim-<pid>.sock": one endpoint per console process.
std::string PanelEndpointFileName(pid_t pid);
// The console process an endpoint file name gives; nullopt when name is not one.
std::optional<pid_t> PanelEndpointProcess(std::string_view name);

// True when path names a socket file that nobody accepts on (connect refused): what a
// crashed console leaves behind.
bool PanelEndpointIsStale(const std::string& path);

// The live endpoints in directory, newest first. Stale ones are skipped.
std::vector<std::string> ListPanelEndpoints(const std::string& directory);

// The socket address of path; false when path is too long for one.
bool PanelSocketAddress(const std::string& path, sockaddr_un& address);

// Names in the open directory that may be endpoints.
std::vector<std::string> PanelEndpointNames(const UniqueFd& directory);
