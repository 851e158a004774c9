/*
 * Implements the bump arenas behind stored documents: Arena keeps a newest-first list of heap
 * blocks and hands out aligned slices of the current one, ScratchArena adds blocks on demand and
 * rewinds to its first block, and DocArena fills one measured block, then falls back to the heap
 * once sealed or full. storedCopy measures a document in scratch memory, copies it into a DocArena
 * of exactly that size and seals it, and placeDoc installs the result without copying it again.
 */
#include "store/doc_arena.h"

#include <boost/json/storage_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace pv::store {

Arena::Arena(size_t firstBlock) {
  if (firstBlock) addBlock(firstBlock);  // an empty document needs nothing
}

Arena::~Arena() {
  while (blocks_) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

void Arena::addBlock(size_t size) {
  auto* b = static_cast<Block*>(::operator new(sizeof(Block) + size));
  b->next = blocks_;
  b->size = size;
  blocks_ = b;
  cur_ = b->data();
  end_ = b->data() + size;
}

void* Arena::bump(size_t n, size_t align) {
  if (!cur_) return nullptr;
  // With cur_ % align equal to 5 and align 8, skip is 3; when cur_ is already aligned, (8 - 0) % 8
  // makes skip 0.
  size_t skip = (align - uintptr_t(cur_) % align) % align;
  if (size_t(end_ - cur_) < skip + n) return nullptr;
  char* p = cur_ + skip;
  cur_ = p + n;
  used_ += skip + n;
  return p;
}

bool Arena::owns(const void* p) const {
  auto* c = static_cast<const char*>(p);
  for (const Block* b = blocks_; b; b = b->next)
    if (c >= b->data() && c < b->data() + b->size) return true;
  return false;
}

void Arena::dropAllButFirstBlock() {
  while (blocks_ && blocks_->next) {  // the oldest block is last
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
  // The first block is kept and rewound, so a reused scratch arena does not reallocate its base
  // block.
  cur_ = blocks_ ? blocks_->data() : nullptr;
  end_ = blocks_ ? blocks_->data() + blocks_->size : nullptr;
  used_ = 0;
}

size_t Arena::firstSize() const {
  const Block* b = blocks_;
  while (b && b->next) b = b->next;
  return b ? b->size : 0;
}

void ScratchArena::reset() { dropAllButFirstBlock(); }

void* ScratchArena::do_allocate(size_t n, size_t align) {
  if (void* p = bump(n, align)) return p;
  // The new block holds at least n plus the worst-case padding, so the second bump cannot fail.
  addBlock(std::max(n + align, firstSize()));
  return bump(n, align);
}

void* DocArena::do_allocate(size_t n, size_t align) {
  if (!sealed_)
    if (void* p = bump(n, align)) return p;
  // After seal the arena's cursor is never moved, so readers copying the document on several
  // threads share no changing state.
  return ::operator new(n, std::align_val_t(align));
}

void DocArena::do_deallocate(void* p, size_t n, size_t align) {
  // Memory inside the block goes back with the arena; anything else came
  // from the heap.
  if (!owns(p)) ::operator delete(p, n, std::align_val_t(align));
}

Doc storedCopy(const Doc& d, size_t need) {
  if (need == 0 && !d.empty()) {
    // A first copy measures the need; the second, made in the same order,
    // fills a block of exactly that size.
    thread_local ScratchArena scratch;
    scratch.reset();
    { Doc sizing(d, boost::json::storage_ptr(&scratch)); }
    need = scratch.used();
  }
  DocArena* arena = nullptr;
  Doc out(d, boost::json::make_shared_resource<DocArena>(need, &arena));
  arena->seal();
  return out;
}

void placeDoc(Collection& col, const std::string& id, Doc&& stored, std::optional<Doc>* old) {
  auto it = col.find(id);
  if (it == col.end()) {
    col.emplace(id, std::move(stored));  // the move keeps the arena
    return;
  }
  if (old) old->emplace(std::move(it->second));
  std::destroy_at(&it->second);
  std::construct_at(&it->second, std::move(stored));
}

}  // namespace pv::store
