// Allocations made to fail on purpose, for tests and fuzz targets only:
// linked into one, failing_allocator.cc replaces the global operator new.
// What the system in memory allocates for itself is neither counted nor
// failed.
#ifndef TESTING_FAILING_ALLOCATOR_H_
#define TESTING_FAILING_ALLOCATOR_H_

#include <cstddef>
#include <vector>

namespace failing_allocator {

// From now on counts the program's allocations, and makes number `fail_at`
// (counted from 1; 0 for none) throw std::bad_alloc.
void start(std::size_t fail_at);

// Stops counting; returns how many allocations were counted.
std::size_t stop();

// For each allocation counted since start(), how many calls the system in
// memory had made before it.
const std::vector<std::size_t>& calls_before_each();

}  // namespace failing_allocator

#endif  // TESTING_FAILING_ALLOCATOR_H_
