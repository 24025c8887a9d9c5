/*
 * Replaces the global operator new with one over malloc that counts the allocations its watcher
 * accepts and throws at the chosen one. start() sets the shared state, including a pointer to the
 * watcher, which must outlive the counting; stop() ends the counting and leaves the record
 * readable until the next start().
 */
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

bool counting = false;
std::size_t counted = 0;
std::size_t failing = 0;
bool failing_after = false;
std::vector<std::size_t>* progress = nullptr;
const failing_allocator::Watcher* watching = nullptr;

void* allocate(std::size_t size) {
  if (counting && watching->counts()) {
    ++counted;
    counting = false;  // the record of it is not the program's
    progress->push_back(watching->progress());
    counting = true;
    // With failing at 3, the third counted allocation throws; the fourth is let through unless
    // failing_after is set.
    if (failing != 0 &&
        (counted == failing || (failing_after && counted > failing))) {
      throw std::bad_alloc();
    }
  }
  // malloc(0) may answer null, which would pass for exhausted memory here.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

namespace failing_allocator {

void start(std::size_t fail_at, const Watcher& watcher,
           bool and_every_later_one) {
  static std::vector<std::size_t> record;
  progress = &record;
  watching = &watcher;
  record.clear();
  record.reserve(4096);
  counted = 0;
  failing = fail_at;
  failing_after = and_every_later_one;
  counting = true;
}

std::size_t stop() {
  counting = false;
  return counted;
}

const std::vector<std::size_t>& progress_at_each() { return *progress; }

}  // namespace failing_allocator

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms are counted and failed alike, but tell it by null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
