// Memory that runs out on purpose: a memory resource that refuses any one allocation larger
// than its cap, so a test can give a text more than it will hold without using up the
// machine. Installed as the default resource for as long as a DefaultMemory lives, which is
// how a MemoText made meanwhile takes it for its lines.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <new>

class CappedMemory final : public std::pmr::memory_resource {
 public:
  explicit CappedMemory(std::size_t cap) : cap_(cap) {}

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (bytes > cap_) throw std::bad_alloc();
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  std::size_t cap_;
};

// The default memory resource replaced for a scope, and put back after it.
class DefaultMemory {
 public:
  explicit DefaultMemory(std::pmr::memory_resource* resource)
      : previous_(std::pmr::set_default_resource(resource)) {}
  ~DefaultMemory() { std::pmr::set_default_resource(previous_); }
  DefaultMemory(const DefaultMemory&) = delete;
  DefaultMemory& operator=(const DefaultMemory&) = delete;

 private:
  std::pmr::memory_resource* previous_;
};
