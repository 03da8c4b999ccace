#pragma once
// Counts calls of the global operator new in the benchmark binary (BenchMain.cpp replaces the
// allocation operators), so that a benchmark can report allocations per operation.

#include <cstdint>

namespace bench {

std::uint64_t AllocationCount();

// Allocations made since construction.
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  std::uint64_t Count() const { return AllocationCount() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace bench
