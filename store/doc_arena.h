#pragma once
// Memory for stored documents.
//
// A JSON document held as json::Object costs one heap allocation per key,
// per long string and per member table: some ninety for an invoice, each with
// the allocator's own overhead on top. A stored document instead takes its
// memory from one block sized to fit (DocArena), which cuts the store's
// resident size by about a third and its allocations ninety to one. Stored
// documents are never changed in place (every write stores a new document),
// so the block never grows and never frees parts of itself.

#include <boost/json/memory_resource.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>

#include "store/store.h"

namespace pv::store {

// Bump allocation from blocks that are freed together.
class Arena : public boost::json::memory_resource {
 public:
  ~Arena() override;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Bytes handed out so far, padding included.
  size_t used() const { return used_; }

 protected:
  explicit Arena(size_t firstBlock);
  // nullptr when the request does not fit the current block.
  void* bump(size_t n, size_t align);
  void addBlock(size_t size);
  bool owns(const void* p) const;
  void dropAllButFirstBlock();
  size_t firstSize() const;

 private:
  // A block's bytes follow its header; the heap aligns both to 16.
  struct Block {
    Block* next;
    size_t size;
    char* data() { return reinterpret_cast<char*>(this + 1); }
    const char* data() const { return reinterpret_cast<const char*>(this + 1); }
  };
  static_assert(sizeof(Block) == 16);

  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  Block* blocks_ = nullptr;  // newest first
  char* cur_ = nullptr;
  char* end_ = nullptr;
  size_t used_ = 0;
};

// Working memory for one document at a time: grows as needed, forgets
// everything on reset(). Freeing inside it does nothing, which lets the JSON
// library skip walking a scratch document on destruction.
class ScratchArena final : public Arena {
 public:
  explicit ScratchArena(size_t firstBlock = 1 << 16) : Arena(firstBlock) {}
  void reset();

 private:
  void* do_allocate(size_t n, size_t align) override;
  void do_deallocate(void*, size_t, size_t) override {}
};

// The memory of one stored document: one block of a size measured up front.
// A request that does not fit, and any request after seal(), goes to the
// heap, so a sealed arena is never written again and readers on several
// threads may copy its document at once.
class DocArena final : public Arena {
 public:
  // self receives the arena's address: make_shared_resource wraps the arena
  // in an object of its own, whose address is not the arena's.
  DocArena(size_t size, DocArena** self) : Arena(size) { *self = this; }
  void seal() { sealed_ = true; }

 private:
  void* do_allocate(size_t n, size_t align) override;
  void do_deallocate(void* p, size_t n, size_t align) override;

  bool sealed_ = false;
};

// A deep copy of d living in one sealed arena of its own, ready to store.
// need is the size the copy takes when the caller knows it (0: measure it).
Doc storedCopy(const Doc& d, size_t need = 0);

// Puts a document made by storedCopy under id. Assigning it would copy it into
// the old slot's storage, so the slot is rebuilt around it instead. The
// document it replaces is moved to *old when old is given.
void placeDoc(Collection& col, const std::string& id, Doc&& stored,
              std::optional<Doc>* old = nullptr);

}  // namespace pv::store

template <>
struct boost::json::is_deallocate_trivial<pv::store::ScratchArena> : std::true_type {};
