// Block: the move-only callable that queues, timers and sources run.
#pragma once

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace dispatch {

// A move-only void() callable. Callables of up to kInlineSize bytes that move without throwing
// live inside the Block; larger ones go to the heap. Moving a Block leaves it empty; calling an
// empty Block is a caller bug and aborts. Not thread-safe: one owner at a time.
class Block {
public:
  static constexpr std::size_t kInlineSize = 48;

  Block() noexcept = default;
  Block(std::nullptr_t) noexcept {}

  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Block> &&
                                              std::is_invocable_v<std::decay_t<F>&>>>
  Block(F&& callable) {  // NOLINT: implicit, like std::function
    using Fn = std::decay_t<F>;
    if constexpr (fitsInline<Fn>) {
      ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(callable));
      ops_ = &InlineOps<Fn>::ops;
    } else {
      Fn* heap = new Fn(std::forward<F>(callable));
      std::memcpy(storage_, &heap, sizeof heap);
      ops_ = &HeapOps<Fn>::ops;
    }
  }

  Block(Block&& other) noexcept { takeFrom(other); }
  Block& operator=(Block&& other) noexcept {
    if (this != &other) {
      reset();
      takeFrom(other);
    }
    return *this;
  }
  Block& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }

  void operator()() {
    HB_DISPATCH_ASSERT(ops_, "called an empty dispatch::Block");
    ops_->invoke(storage_);
  }

  // True when the callable lives inside the Block (no heap allocation).
  bool isInline() const noexcept { return ops_ && ops_->isInline; }

private:
  struct Ops {
    void (*invoke)(void* storage);
    void (*relocate)(void* from, void* to) noexcept;  // move-construct, then destroy the source
    void (*destroy)(void* storage) noexcept;          // nullptr: nothing to do
    bool isInline;
  };

  template <class Fn>
  static constexpr bool fitsInline = sizeof(Fn) <= kInlineSize &&
                                     alignof(Fn) <= alignof(std::max_align_t) &&
                                     std::is_nothrow_move_constructible_v<Fn>;

  template <class Fn>
  struct InlineOps {
    static void invoke(void* s) { (*std::launder(static_cast<Fn*>(s)))(); }
    static void relocate(void* from, void* to) noexcept {
      Fn* source = std::launder(static_cast<Fn*>(from));
      ::new (to) Fn(std::move(*source));
      source->~Fn();
    }
    static void destroy(void* s) noexcept { std::launder(static_cast<Fn*>(s))->~Fn(); }
    static constexpr Ops ops{&invoke, &relocate,
                             std::is_trivially_destructible_v<Fn> ? nullptr : &destroy, true};
  };

  template <class Fn>
  struct HeapOps {
    static Fn* get(void* s) {
      Fn* heap;
      std::memcpy(&heap, s, sizeof heap);
      return heap;
    }
    static void invoke(void* s) { (*get(s))(); }
    static void relocate(void* from, void* to) noexcept { std::memcpy(to, from, sizeof(Fn*)); }
    static void destroy(void* s) noexcept { delete get(s); }
    static constexpr Ops ops{&invoke, &relocate, &destroy, false};
  };

  void takeFrom(Block& other) noexcept {
    if (!other.ops_) return;
    other.ops_->relocate(other.storage_, storage_);
    ops_ = std::exchange(other.ops_, nullptr);
  }

  void reset() noexcept {
    // Clear first: a capture's destructor may reach back into this Block's owner.
    const Ops* ops = std::exchange(ops_, nullptr);
    if (ops && ops->destroy) ops->destroy(storage_);
  }

  alignas(std::max_align_t) unsigned char storage_[kInlineSize];
  const Ops* ops_ = nullptr;
};

}  // namespace dispatch
