// The flight-simulator link client. A running simulator's interface module publishes itself
// as a named shared-memory area (POSIX shared memory; a named file mapping on Windows) that
// starts with a small header (magic, interface version); opening the link maps that area.
// The console opens it once at start and uses it no further.
#pragma once

#include <cstdint>

// Result codes of FPC_Open.
enum FpcResult : std::int32_t {
  FPC_OK = 0,
  FPC_ERR_OPEN = 1,     // the link is already open
  FPC_ERR_NOSIM = 2,    // no simulator interface is published
  FPC_ERR_CORRUPT = 3,  // the area is too small or its magic is wrong
  FPC_ERR_VERSION = 4,  // the simulator's interface is older than required
  FPC_ERR_MAP = 5,      // the area exists but could not be mapped
};

// Name of the shared-memory area a simulator's interface module publishes.
inline constexpr const char* kFpcLinkName = "/corvala-fsim-link";
// First word of the area ("CFSL" little-endian).
inline constexpr std::uint32_t kFpcLinkMagic = 0x4C534643u;

// Header at the start of the published area.
struct FpcLinkHeader {
  std::uint32_t magic;    // kFpcLinkMagic
  std::uint32_t version;  // the interface's version, 1 and up
};

// Opens the link to the simulator published under kFpcLinkName. requiredVersion 0 accepts
// any version, otherwise the simulator's must be at least that. Never waits: when nothing is
// published it fails at once. Returns true on success; *result (when not null) gets an
// FpcResult either way. The link closes by itself at program end.
bool FPC_Open(std::uint32_t requiredVersion, std::int32_t* result);
// The same for an area of another name (tests).
bool FPC_OpenArea(const char* name, std::uint32_t requiredVersion, std::int32_t* result);
// Closes the link (nothing when it is not open).
void FPC_Close();
bool FPC_IsOpen();
// The interface version of the open link, 0 when closed.
std::uint32_t FPC_SimVersion();
