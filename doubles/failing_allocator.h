// Allocations made to fail on purpose, for tests and fuzz targets only:
// linked into one, failing_allocator.cc replaces the global operator new.
// It knows nothing of what it runs under: the one who starts it says which
// allocations are not the program's, and what to note beside each one.
#ifndef DOUBLES_FAILING_ALLOCATOR_H_
#define DOUBLES_FAILING_ALLOCATOR_H_

#include <cstddef>
#include <vector>

namespace failing_allocator {

// What the allocator asks of whoever starts it, at each allocation. Neither
// may allocate.
class Watcher {
 public:
  virtual ~Watcher() = default;
  // False for an allocation that is not the program's own (a test double's,
  // say): it is neither counted nor failed.
  virtual bool counts() const = 0;
  // Where the run stands, noted beside each counted allocation.
  virtual std::size_t progress() const = 0;
};

// From now on counts the program's allocations, as `watcher` tells them,
// and makes number `fail_at` (counted from 1; 0 for none) throw
// std::bad_alloc; with `and_every_later_one`, every one after it too, as
// memory that stays exhausted.
void start(std::size_t fail_at, const Watcher& watcher,
           bool and_every_later_one = false);

// Stops counting; returns how many allocations were counted.
std::size_t stop();

// For each allocation counted since start(), the watcher's progress then.
const std::vector<std::size_t>& progress_at_each();

}  // namespace failing_allocator

#endif  // DOUBLES_FAILING_ALLOCATOR_H_
