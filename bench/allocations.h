// Counts the allocations a benchmark makes per iteration: linking
// allocations.cpp replaces the global operator new of the benchmark program.
#pragma once

#include <benchmark/benchmark.h>

// Allocations since the program started.
long AllocationCount();

// Reports the allocations made during its lifetime as the counter "allocs",
// averaged per iteration.
class Allocations {
 public:
  explicit Allocations(benchmark::State& state) : m_state(state), m_start(AllocationCount()) {}
  ~Allocations() {
    m_state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - m_start), benchmark::Counter::kAvgIterations);
  }
  Allocations(const Allocations&) = delete;
  Allocations& operator=(const Allocations&) = delete;

 private:
  benchmark::State& m_state;
  long m_start;
};
