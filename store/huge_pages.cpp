#include "store/huge_pages.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define PV_HUGE_HEAP 1
#endif

namespace pv::store {

namespace {
constexpr uintptr_t kHuge = uintptr_t(2) << 20;
constexpr int kStep = 64 << 20;          // heap growth while loading
constexpr int kDefaultTopPad = 128 << 10;  // glibc's own default
}  // namespace

HugeHeap::HugeHeap(size_t expectedBytes) {
#ifdef PV_HUGE_HEAP
  if (expectedBytes < size_t(kStep)) return;
  on_ = true;
  // Start at the first whole huge page above the present break, so nothing
  // below the heap (the program's own data) is ever advised.
  advised_ = (uintptr_t(::sbrk(0)) + kHuge - 1) & ~(kHuge - 1);
  ::mallopt(M_TOP_PAD, kStep);
#else
  (void)expectedBytes;
#endif
}

HugeHeap::~HugeHeap() {
#ifdef PV_HUGE_HEAP
  if (on_) ::mallopt(M_TOP_PAD, kDefaultTopPad);
#endif
}

void HugeHeap::advise() {
#ifdef PV_HUGE_HEAP
  if (!on_) return;
  const uintptr_t brk = uintptr_t(::sbrk(0));
  if (brk <= advised_ + kHuge) return;
  // The step above the last advised mark is mapped but mostly untouched yet.
  const uintptr_t hi = brk & ~(kHuge - 1);
  ::madvise(reinterpret_cast<void*>(advised_), hi - advised_, MADV_HUGEPAGE);
  advised_ = hi;
#endif
}

}  // namespace pv::store
