/*
 * Keeps one connection to a console endpoint, rebuilds the rack from the frames it reads, and
 * sends requests. Connect says Hello, and Pump then takes the snapshot followed by per-board
 * updates until every board has reported. The waiting calls loop over Pump and WaitReadable until
 * a condition on the rack holds or a deadline passes. Send queues encoded frames in unsent_ and
 * Flush drains them whenever the socket takes bytes. Any failure goes through Fail, which records
 * the reason and resets all per-connection state.
 */
#include "PanelClient.h"

using Clock = std::chrono::steady_clock;

PanelClient::~PanelClient() {
  Disconnect();
}

bool PanelClient::Connect(const std::string& path, std::string& error) {
  // A second Connect first drops the old connection, so frames and rack state never mix across
  // consoles.
  Disconnect();
  connection_ = ConnectPanelEndpoint(path, error);
  if (!connection_) return false;
  path_ = path;
  error_.clear();
  // On failure Send has already called Fail and disconnected, so only its reason is copied out.
  if (!Send(PanelHello{})) {
    error = error_;
    return false;
  }
  return true;
}

// changes_ and nextRequest_ are kept across connections, so Changes() still grows when a new rack
// arrives and request numbers are not reused.
void PanelClient::Disconnect() {
  connection_.Close();
  // A fresh reader drops any partial frame left from the old connection.
  reader_ = PanelFrameReader(kMaxServerPayload);
  rack_ = PanelRack{};
  haveSnapshot_ = false;
  hasRack_ = false;
  stateArrived_.clear();
  statesMissing_ = 0;
  unsent_.clear();
  awaited_.reset();
  awaitedCode_.reset();
}

bool PanelClient::Fail(const std::string& why) {
  error_ = why;
  // Disconnect leaves error_ alone, so Error() still reports the reason after the reset.
  Disconnect();
  return false;
}

bool PanelClient::Pump() {
  if (!connection_) return false;
  // Reads until the socket would block, then flushes queued requests, so one Pump both drains
  // input and moves output on.
  std::uint8_t buffer[65536];
  for (;;) {
    std::size_t got = 0;
    const PanelIo io = connection_.Read(buffer, got);
    if (io == PanelIo::Closed) {
      // A console turns away a Hello of another protocol version by closing, before any rack.
      if (!haveSnapshot_) {
        return Fail(
            "the console closed the endpoint before sending its rack: it may speak "
            "another protocol version than this panel's (version " +
            std::to_string(kPanelProtocolVersion) + ")");
      }
      return Fail("the console closed the endpoint");
    }
    if (io == PanelIo::WouldBlock) return Flush();
    if (io == PanelIo::Failed) return Fail("endpoint: the connection failed");
    reader_.Feed(std::span(buffer, got));
    while (auto payload = reader_.Next()) {
      auto message = DecodeServerMessage(*payload);
      if (!message) return Fail("the console sent a malformed message");
      if (auto* rack = std::get_if<PanelRack>(&*message)) {
        if (haveSnapshot_) return Fail("the console sent a second rack");
        rack_ = std::move(*rack);
        haveSnapshot_ = true;
        // A rack with zero boards counts as complete at once, because statesMissing_ starts at 0.
        stateArrived_.assign(rack_.boards.size(), false);
        statesMissing_ = rack_.boards.size();
        hasRack_ = statesMissing_ == 0;
        if (hasRack_) ++changes_;
      } else if (auto* update = std::get_if<PanelUpdate>(&*message)) {
        if (!haveSnapshot_ || !ApplyPanelUpdate(rack_, *update)) {
          return Fail("the console sent an update that does not fit its rack");
        }
        // The rack is shown once every board's state has come after the snapshot.
        for (const auto& entry : update->boards) {
          if (!stateArrived_[entry.first]) {
            stateArrived_[entry.first] = true;
            --statesMissing_;
          }
        }
        hasRack_ = statesMissing_ == 0;
        // changes_ only grows once the rack is complete, so updates that arrive while board states
        // are still missing are not reported as changes.
        if (hasRack_) ++changes_;
      } else if (auto* reply = std::get_if<PanelReply>(&*message)) {
        // The window's requests show their outcome in the state that follows; their replies
        // are not kept.
        if (reply->request == awaited_) awaitedCode_ = reply->code;
      }
    }
    // The check comes after Next() is drained, so the frames that were complete before a bad one
    // are still applied.
    if (reader_.Failed()) return Fail("the console sent an oversized or empty frame");
  }
}

bool PanelClient::WaitReadable(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A deadline already passed returns false without polling.
  if (left.count() <= 0) return false;
  // Room for the unsent requests also moves the wait on.
  return WaitForPanelConnection(connection_, true, !unsent_.empty(), left);
}

bool PanelClient::WaitUntil(const std::function<bool(const PanelRack&)>& done,
                            std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Pump runs before each check, so data that is already buffered can satisfy done without any
    // wait. A false Pump means the connection was lost, and its error stays in error_.
    if (!Pump()) return false;
    if (hasRack_ && done(rack_)) return true;
    // A false return before the deadline just loops back to Pump; only the deadline itself ends
    // the wait as a timeout.
    if (!WaitReadable(deadline)) {
      if (Clock::now() >= deadline) {
        error_ = "timed out";
        return false;
      }
    }
  }
}

bool PanelClient::WaitForRack(std::chrono::milliseconds timeout) {
  return WaitUntil([](const PanelRack&) { return true; }, timeout);
}

bool PanelClient::Send(PanelRequest request) {
  if (!connection_) {
    error_ = "not attached";
    return false;
  }
  std::visit(
      [this](auto& m) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, PanelHello>) {
          // Every request but Hello takes the next number, which Call has read beforehand to know
          // which reply to wait for.
          m.request = nextRequest_++;
        }
      },
      request);
  const std::vector<std::uint8_t> frame = EncodeRequest(request);
  // The check is on the total, for example 65000 bytes waiting plus a 600-byte frame is 65600,
  // over 65536, and that disconnects.
  if (unsent_.size() + frame.size() > kMaxUnsent) return Fail("the console is not taking requests");
  unsent_.insert(unsent_.end(), frame.begin(), frame.end());
  return Flush();
}

bool PanelClient::Flush() {
  std::size_t sent = 0;
  while (sent < unsent_.size()) {
    std::size_t put = 0;
    const PanelIo io =
        connection_.Write(std::span(unsent_.data() + sent, unsent_.size() - sent), put);
    if (io == PanelIo::WouldBlock) break;
    if (io != PanelIo::Done) return Fail("endpoint: the console closed the endpoint");
    sent += put;
  }
  // Bytes the socket took are dropped from the front, so unsent_ may now begin inside a frame.
  unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<std::ptrdiff_t>(sent));
  return true;
}

std::optional<std::int32_t> PanelClient::Call(PanelRequest request,
                                              std::chrono::milliseconds timeout) {
  // This is the number Send is about to give the request.
  awaited_ = nextRequest_;
  awaitedCode_.reset();
  const bool replied =
      Send(std::move(request)) &&
      WaitUntil([this](const PanelRack&) { return awaitedCode_.has_value(); }, timeout);
  const std::optional<std::int32_t> code = awaitedCode_;
  awaited_.reset();
  awaitedCode_.reset();
  if (!replied) {
    // Fail or the timeout path normally sets error_; this covers a failure that left it empty.
    if (error_.empty()) error_ = "no reply from the console";
    return std::nullopt;
  }
  return code;
}
