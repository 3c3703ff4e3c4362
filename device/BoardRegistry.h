// The board registry: the boards the console has bound, filled once by LoadBoards, and the
// switch callback that turns their events into event-log lines.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "CorvalaAPI.h"
#include "DeviceLibrary.h"
#include "data.h"

// Where LoadBoards and SwitchCallback write. A member left empty drops what would go there.
struct BoardSinks {
  std::function<void()> clearBoardList;                     // board list: clear
  std::function<void(const std::string&)> appendBoardLine;  // board list: append a line
  std::function<void(const std::string&)> appendLogLine;    // event log; any thread
  std::function<void(const std::string&)> showError;        // modal error box; waits for OK
  // Every switch event as delivered, before its log lines; any thread, under the registry's
  // lock, also for a handle no entry has.
  std::function<void(CorvalaHandle, std::int32_t, std::int32_t)> switchEvent;
};

// Four parallel lists, entry i of each and line i of the board list describing one board.
struct BoardRegistryLists {
  std::vector<std::string> BoardIds;
  std::vector<CorvalaHandle> BoardHandles;
  std::vector<BOARDCAPS> CapsList;
  std::vector<TlistCards> CardList;
};

// Program-lifetime registry. Written only by LoadBoards and ReleaseRegistry on the UI thread;
// read by handlers there and, under the registry's lock, by SwitchCallback on any thread.
const BoardRegistryLists& Registry();

// Chooses the library table and sinks that LoadBoards and SwitchCallback use. Call before
// LoadBoards, while no switch events can arrive. The table must outlive every library call.
void AttachRegistry(const DeviceTable& table, BoardSinks sinks);

// The table given to AttachRegistry (empty table before).
const DeviceTable& RegistryTable();

// Opens the library, reads the device list, binds every board, reads its record, lists it
// and enables its features with SwitchCallback. Loading failures go to the error box. With
// no complete table attached it only empties the registry and the board list.
void LoadBoards();

// Splits a device list into identifiers: positions 0 .. size-3 are scanned, a NUL starts a
// new identifier, the two closing bytes are never read. A size larger than buffer.size() is
// taken as buffer.size(), so nothing at or past the buffer's end is read; a size below 3
// gives no identifiers.
std::vector<std::string> ParseDeviceList(std::span<const char> buffer, std::uint32_t size);

// Logs SwitchEventLine (BoardLines.h) once per registry entry whose handle matches. Always true.
// Any thread, at any time, also after ReleaseRegistry and while the process ends: then it
// finds no entry and does nothing.
bool CORVALA_CALL SwitchCallback(CorvalaHandle board, std::int32_t switchNumber,
                                 std::int32_t direction);

// Empties the lists and detaches table and sinks (program end, and between tests). A callback
// running meanwhile finishes first; one that comes later finds nothing to do.
void ReleaseRegistry();
