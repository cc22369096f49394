#pragma once

#include <cstddef>

// Linking the test_counting_allocator library replaces the global operator new of the test
// binary with one that can count the allocations of the calling thread.
namespace testing_support {

void startCountingAllocations();
/// Allocations on this thread since startCountingAllocations().
std::size_t stopCountingAllocations();

/// Allocations made on the calling thread while `step` runs (other threads are not counted).
template <class Step>
std::size_t allocationsDuring(Step&& step) {
    startCountingAllocations();
    step();
    return stopCountingAllocations();
}

}  // namespace testing_support
