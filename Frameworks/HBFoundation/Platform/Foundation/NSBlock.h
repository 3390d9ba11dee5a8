// NSBlock: blocks as object values (NSBlock, its typed form NSBlockOf<Sig>, NS::boxBlock).
#pragma once

#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <functional>
#include <typeinfo>
#include <utility>

// A block held as an object, so it can sit in a collection, a property or an Id argument.
// The registered class of every box; the typed boxes below report it as their class.
// Immutable: copy answers the box itself, so a copied block shares its captures, as a
// platform block already on the heap does. Calls run on the caller's thread. Equality is
// identity. Boxes are made by NS::boxBlock; NSBlock::alloc() gives a box of no function
// (HB_OBJECT cannot declare an abstract class), which unboxes to nothing.
class NSBlock : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSBlock, NSObject)
public:
  // The std::function signature the box holds, for diagnostics; void for a box of nothing.
  virtual const std::type_info& signature() const { return typeid(void); }

  Id copyWithZone(void*) const override { return Id(const_cast<NSBlock*>(this)); }

protected:
  NSBlock() = default;
};

// The box of one signature: NSBlockOf<void(const Id&)>. It has no class object of its own
// (class_() is NSBlock), so any number of signatures cost no registration. Made by
// NS::boxBlock or blockWithFunction; the function never changes after. Kept in this header
// because it is NSBlock's typed form, not a class of its own.
template <class Sig>
class NSBlockOf final : public NSBlock {
public:
  using Function = std::function<Sig>;

  // nullptr for an empty function: an empty block is nil.
  static Ref<NSBlockOf> blockWithFunction(Function function) {
    if (!function) return nullptr;
    Ref<NSBlockOf> box = Ref<NSBlockOf>::adopt(new NSBlockOf);
    box->function_ = std::move(function);
    return box;
  }

  const Function& function() const { return function_; }
  const std::type_info& signature() const override { return typeid(Sig); }

private:
  NSBlockOf() = default;
  Function function_;
};

namespace HB::detail {
template <class F>
struct FunctionSignature;
template <class Sig>
struct FunctionSignature<std::function<Sig>> {
  using type = Sig;
};
}  // namespace HB::detail

namespace NS {

// Boxes a std::function, lambda or function pointer; nil for an empty std::function. The
// signature is the one std::function deduces from it: a lambda taking `const Id&` and
// returning bool boxes as NSBlockOf<bool(const Id&)>, and only that signature unboxes it.
template <class F>
auto boxBlock(F&& function) {
  using Function = decltype(std::function(std::declval<F>()));
  using Sig = typename HB::detail::FunctionSignature<Function>::type;
  return NSBlockOf<Sig>::blockWithFunction(Function(std::forward<F>(function)));
}

// The boxed function; empty for nil, a non-block or a block of another signature.
template <class Sig>
std::function<Sig> unboxBlock(const Id& value) {
  auto* box = dynamic_cast<const NSBlockOf<Sig>*>(value.get());
  return box ? box->function() : std::function<Sig>();
}

}  // namespace NS

// std::function crosses perform and property rows as its box; an empty one is nil.
template <class Sig>
struct Boxing<std::function<Sig>> {
  static constexpr char code = 0;
  static NSClass* valueClass() { return NSBlock::classObject(); }
  static Id box(const std::function<Sig>& function) { return NSBlockOf<Sig>::blockWithFunction(function); }
  static std::function<Sig> unbox(const Id& value) {
    if (!value) return {};
    std::function<Sig> function = NS::unboxBlock<Sig>(value);
    if (!function) HB::detail::reportWrongClass(value, typeid(NSBlockOf<Sig>).name());
    return function;
  }
};
