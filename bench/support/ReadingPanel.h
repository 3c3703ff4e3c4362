// A panel attached to an endpoint in the background, taking every update as it comes: what
// the benchmarks measure the console and the endpoint against.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "PanelClient.h"

class ReadingPanel {
 public:
  // Attaches and waits up to rackWait for the whole rack.
  ReadingPanel(const std::string& endpoint, std::chrono::milliseconds rackWait) {
    std::string error;
    ok_ = client_.Connect(endpoint, error) && client_.WaitForRack(rackWait);
    thread_ = std::thread([this] {
      while (!stop_.load())
        client_.WaitUntil([this](const PanelRack&) { return stop_.load(); },
                          std::chrono::milliseconds(20));
    });
  }
  ~ReadingPanel() {
    stop_.store(true);
    thread_.join();
  }
  ReadingPanel(const ReadingPanel&) = delete;
  ReadingPanel& operator=(const ReadingPanel&) = delete;

  bool Ok() const { return ok_ && client_.Connected(); }
  std::uint64_t Changes() const { return client_.Changes(); }
  // Why it is not attached, once it is not.
  const std::string& Error() const { return client_.Error(); }

 private:
  PanelClient client_;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
