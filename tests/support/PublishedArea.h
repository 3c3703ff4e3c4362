// A simulator link's area published by a test, as a simulator's interface module would
// publish it, under a name of this test program's own; gone when the object goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FPCuser.h"

class PublishedArea {
 public:
  // An area of size bytes starting with the header {magic, version} (nothing written when
  // size is smaller than the header), named "<prefix>-<process id>".
  PublishedArea(const std::string& prefix, std::uint32_t magic, std::uint32_t version,
                std::size_t size = sizeof(FpcLinkHeader));
  ~PublishedArea();
  PublishedArea(const PublishedArea&) = delete;
  PublishedArea& operator=(const PublishedArea&) = delete;

  // The name FPC_OpenArea takes.
  const char* name() const { return name_.c_str(); }
  // True when the area was made and its header written.
  bool ok() const { return ok_; }

  // "<prefix>-<process id>": names that test programs running side by side do not share.
  static std::string NameFor(const std::string& prefix);

 private:
  std::string name_;
  bool ok_ = false;
#if defined(_WIN32)
  // The object that keeps the area alive (a file mapping's handle).
  void* mapping_ = nullptr;
#endif
};
