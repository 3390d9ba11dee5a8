// HBFunctionRef: a non-owning, never-allocating reference to a callable.
#pragma once

#include <type_traits>
#include <utility>

namespace HB {

template <class Sig>
class FunctionRef;

// For blocks that run only before the call that takes them returns (enumerations,
// comparators): the referenced callable must outlive the call. An empty FunctionRef is nil.
template <class R, class... A>
class FunctionRef<R(A...)> {
public:
  FunctionRef() = default;
  FunctionRef(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef> &&
                                              std::is_invocable_r_v<R, F&, A...>>>
  FunctionRef(F&& f)  // NOLINT: implicit by design, like a block literal
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}

  R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }
  explicit operator bool() const { return call_ != nullptr; }

private:
  void* object_ = nullptr;
  R (*call_)(void*, A...) = nullptr;
};

}  // namespace HB
