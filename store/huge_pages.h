#pragma once
// Loading a large data.json creates hundreds of megabytes of fresh heap in
// a few seconds; with 4 KiB pages the kernel spends about a third of that time
// taking one page fault per page. While a load runs, HugeHeap grows the heap
// in large steps and asks the kernel to back each new step with 2 MiB pages
// before anything touches it. Linux with glibc only; elsewhere it does nothing.

#include <cstddef>
#include <cstdint>

namespace pv::store {

class HugeHeap {
 public:
  // Does nothing for loads smaller than a few heap steps.
  explicit HugeHeap(size_t expectedBytes);
  ~HugeHeap();
  HugeHeap(const HugeHeap&) = delete;
  HugeHeap& operator=(const HugeHeap&) = delete;

  // Call every few hundred kilobytes of allocation.
  void advise();

 private:
  bool on_ = false;
  uintptr_t advised_ = 0;  // the heap below this has been advised
};

}  // namespace pv::store
