// The local transport the panel protocol runs over, the same names on every platform: a Unix
// domain socket in the user's private directory (PanelTransportPosix.cpp), or a named pipe
// open only to the user on this machine (PanelTransportWindows.cpp). CMake picks the file.
//
// Everything here is non-blocking except ConnectPanelEndpoint: Read and Write take what is
// there or what fits now and say WouldBlock otherwise; WaitForPanelIo is the one place that
// waits. A connection of the console's side is the endpoint's; its panel's side, the panel's.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class PanelIo { Done, WouldBlock, Closed, Failed };

// One end of a connection. Closed when the owner goes.
class PanelConnection {
 public:
  struct Impl;
  PanelConnection();
  explicit PanelConnection(std::unique_ptr<Impl> impl);
  ~PanelConnection();
  PanelConnection(PanelConnection&& other) noexcept;
  PanelConnection& operator=(PanelConnection&& other) noexcept;

  explicit operator bool() const { return impl_ != nullptr; }
  // Takes what has arrived, at most into.size() bytes: Done with got > 0, WouldBlock when
  // nothing has, Closed when the other end closed and everything it sent was taken.
  PanelIo Read(std::span<std::uint8_t> into, std::size_t& got);
  // Gives what the transport takes now: Done with 0 < put <= from.size(), WouldBlock when it
  // takes nothing, Closed or Failed when the connection broke. On Windows what was taken may
  // still be in flight, and the system cancels it if the thread that gave it ends first (the
  // connection then breaks): a connection is written by a thread that outlives its writes, as
  // the endpoint's thread and a panel's event loop are.
  PanelIo Write(std::span<const std::uint8_t> from, std::size_t& put);
  // True when the other end has closed, seen without reading what it sent.
  bool PeerClosed() const;
  // True when Read would give something now (or say the other end closed), seen without
  // taking it.
  bool HasInput() const;
  // What an event loop waits on: the socket's descriptor, or the handle of the event the
  // connection's reads and writes signal. -1 when closed.
  std::intptr_t WaitHandle() const;
  void Close();
  Impl* Native() { return impl_.get(); }
  const Impl* Native() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

enum class PanelAccept {
  Connection,  // one taken
  None,        // nobody waiting
  Refused,     // one taken and closed at once: it was not of this user
  Starved      // one waits, but the system has nothing to take it with now
};

// This process's endpoint: made by Listen, its name gone after Close or destruction.
class PanelListener {
 public:
  struct Impl;
  PanelListener();
  ~PanelListener();
  PanelListener(const PanelListener&) = delete;
  PanelListener& operator=(const PanelListener&) = delete;

  // Serves the endpoint of this process (PanelEndpointOf(CurrentPanelProcess())), sweeping what
  // crashed consoles left. False with error set when it cannot, or when the name is taken.
  bool Listen(std::string& error);
  void Close();
  bool Listening() const { return impl_ != nullptr; }
  const std::string& Endpoint() const { return endpoint_; }
  // Takes a connection waiting, if any, without waiting.
  PanelAccept Accept(PanelConnection& into);
  Impl* Native() { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
  std::string endpoint_;
};

// Wakes a WaitForPanelIo from another thread; stays woken once woken.
class PanelWaker {
 public:
  struct Impl;
  PanelWaker();
  ~PanelWaker();
  PanelWaker(const PanelWaker&) = delete;
  PanelWaker& operator=(const PanelWaker&) = delete;

  bool Open();
  void Close();
  void Wake();
  Impl* Native() { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

// A connection watched by WaitForPanelIo: what to wait for, and afterwards what it saw.
struct PanelWatch {
  PanelConnection* connection = nullptr;
  bool read = false;      // wait until something arrives
  bool write = false;     // wait until there is room again
  bool readable = false;  // something arrived, or the other end closed or failed
  bool hungUp = false;    // the other end closed or the connection failed
};

// Waits until the waker (when given) is woken, the listener (when given) has a connection
// waiting, one of the watched connections is ready, or timeout passes. Sets each watch's
// results and acceptable. False only when waiting itself failed.
bool WaitForPanelIo(PanelWaker* waker, PanelListener* listener, bool& acceptable,
                    std::span<PanelWatch> watches, std::chrono::milliseconds timeout);

// Waits as WaitForPanelIo does on one connection alone.
inline bool WaitForPanelConnection(PanelConnection& connection, bool read, bool write,
                                   std::chrono::milliseconds timeout) {
  PanelWatch watch;
  watch.connection = &connection;
  watch.read = read;
  watch.write = write;
  bool acceptable = false;
  return WaitForPanelIo(nullptr, nullptr, acceptable, std::span(&watch, 1), timeout);
}

// Connects to an endpoint and checks that it is served by a process of this user (and, where
// the name gives one, by the console it names). Waits for the endpoint to take the connection.
PanelConnection ConnectPanelEndpoint(const std::string& endpoint, std::string& error);

// This process's id, as a rack snapshot reports it and endpoint names hold it.
std::uint32_t CurrentPanelProcess();
// The endpoint of the console with process id pid, served or not.
std::string PanelEndpointOf(std::uint32_t pid);
// The endpoints of the consoles serving now, newest first; where names where they were looked
// for. False with error set when that place cannot be read (then no console runs).
bool RunningPanelEndpoints(std::vector<std::string>& endpoints, std::string& where,
                           std::string& error);
