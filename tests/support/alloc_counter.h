// Counts heap allocations made through operator new, so a test can prove a
// frame loop allocates nothing after warm-up. Linking orv_test_support
// replaces the global operator new/delete for the whole test program.
// Not thread-aware beyond an atomic count: read it from the testing thread.
#pragma once
#include <cstddef>

namespace orv::test {

// Number of operator new calls since the program started.
std::size_t allocationCount();

// Counts the allocations made during its lifetime.
class AllocationScope {
public:
    AllocationScope() : start_(allocationCount()) {}
    std::size_t count() const { return allocationCount() - start_; }

private:
    std::size_t start_;
};

}  // namespace orv::test
