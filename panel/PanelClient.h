// The panel's side of the panel protocol: one connection to a console's endpoint, the rack as
// last reported, and requests with their replies. Plain C++; the window drives it from its
// event loop (Pump when the connection is readable), scripts and tests through the waiting calls.
// Nothing but the waiting calls ever waits: requests the socket cannot take at once are kept
// and sent from Pump, and only the reply a Call waits for is kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PanelProtocol.h"
#include "PanelTransport.h"

class PanelClient {
 public:
  PanelClient() = default;
  ~PanelClient();
  PanelClient(const PanelClient&) = delete;
  PanelClient& operator=(const PanelClient&) = delete;

  // Connects to the endpoint at path and says Hello. The rack follows (see WaitForRack).
  bool Connect(const std::string& path, std::string& error);
  void Disconnect();
  bool Connected() const { return static_cast<bool>(connection_); }
  // What the event loop watches (PanelConnection::WaitHandle); -1 when not connected.
  std::intptr_t WaitHandle() const { return connection_.WaitHandle(); }
  const std::string& Path() const { return path_; }

  // Takes what the socket has without waiting and applies it. Returns false, disconnected,
  // when the console went away or sent anything malformed (Error() says which).
  bool Pump();

  bool HasRack() const { return hasRack_; }
  const PanelRack& Rack() const { return rack_; }
  // Grows with every snapshot or update applied.
  std::uint64_t Changes() const { return changes_; }
  const std::string& Error() const { return error_; }

  // Waits until the rack has arrived.
  bool WaitForRack(std::chrono::milliseconds timeout);
  // Waits until done(rack) holds, checking after each message.
  bool WaitUntil(const std::function<bool(const PanelRack&)>& done,
                 std::chrono::milliseconds timeout);

  // Unsent requests, in bytes, beyond which the console is taken for stuck.
  static constexpr std::size_t kMaxUnsent = 64u * 1024u;
  // Sends a request (its request number is filled in) without waiting; what the socket does
  // not take now is kept and goes out from Pump. The console reads no requests while it is
  // behind, and answers every one it reads, so the socket turns readable (and Pump runs)
  // whenever there is room again. Returns false, disconnected, when the connection broke or
  // more than kMaxUnsent would wait.
  bool Send(PanelRequest request);
  // Sends a request and waits for its reply: the library's result code, or nullopt with
  // Error() set when no reply came.
  std::optional<std::int32_t> Call(PanelRequest request, std::chrono::milliseconds timeout);
  // Replies held: the one a Call waits for, once it has come; none for requests only sent.
  std::size_t RepliesHeld() const { return awaitedCode_ ? 1 : 0; }

 private:
  bool Fail(const std::string& why);
  // Writes what the socket takes of the unsent requests now.
  bool Flush();
  bool WaitReadable(std::chrono::steady_clock::time_point deadline);

  PanelConnection connection_;
  std::string path_;
  PanelFrameReader reader_{kMaxServerPayload};
  PanelRack rack_;
  bool haveSnapshot_ = false;
  bool hasRack_ = false;            // the snapshot and every board's state have come
  std::vector<bool> stateArrived_;  // per board, since the snapshot
  std::size_t statesMissing_ = 0;
  std::uint64_t changes_ = 0;
  std::uint32_t nextRequest_ = 1;
  std::vector<std::uint8_t> unsent_;         // not yet taken by the socket; may start mid-frame
  std::optional<std::uint32_t> awaited_;     // the request a Call waits for
  std::optional<std::int32_t> awaitedCode_;  // its reply's code, once come
  std::string error_;
};
