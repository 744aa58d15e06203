/*
 * An error-or-value holder: expected keeps a std::variant whose index 0 is the value (monostate
 * for void) and whose index 1 is the error, and unexpected marks an error so that its constructor
 * is chosen instead of the value one. The using declarations at the end put both names into std,
 * so Result and Status read the same on either standard library.
 */
#pragma once
// A small std::expected for a standard library that lacks it: the sanitizer and fuzzing builds use
// clang 14, which cannot compile libstdc++ 12's <expected>. Only what the program uses:
// construction from a value or an unexpected, has_value and bool, *, ->, value, value_or, error,
// == with a value. value() of an error aborts (the program never relies on the exception). Never
// used by the GCC builds.
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

namespace dokvela_compat {

template <class E>
class unexpected {
 public:
  // Excluding unexpected itself leaves copies to the copy constructor instead of nesting one
  // unexpected in another.
  template <class G = E>
    requires(!std::is_same_v<std::remove_cvref_t<G>, unexpected> && std::is_constructible_v<E, G>)
  constexpr explicit unexpected(G&& e) : e_(std::forward<G>(e)) {}
  constexpr const E& error() const& noexcept { return e_; }
  constexpr E& error() & noexcept { return e_; }
  constexpr E&& error() && noexcept { return std::move(e_); }

 private:
  E e_;
};
// Lets std::unexpected(Error{...}) deduce unexpected<Error>, as fail() writes it.
template <class E>
unexpected(E) -> unexpected<E>;

// True only for unexpected specialisations; the value constructor and operator== use it to refuse
// an unexpected as a value.
template <class T>
inline constexpr bool isUnexpected = false;
template <class E>
inline constexpr bool isUnexpected<unexpected<E>> = true;

template <class T, class E>
class expected {
 public:
  using value_type = T;
  using error_type = E;

  constexpr expected()
    requires std::is_default_constructible_v<T>
      : v_(std::in_place_index<0>) {}
  // An expected, an unexpected or in_place_t never takes this constructor, so each reaches its own
  // overload.
  template <class U = T>
    requires(!std::is_same_v<std::remove_cvref_t<U>, expected> && !isUnexpected<std::remove_cvref_t<U>> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t> && std::is_constructible_v<T, U>)
  constexpr expected(U&& v) : v_(std::in_place_index<0>, std::forward<U>(v)) {}
  template <class G>
  constexpr expected(const unexpected<G>& u) : v_(std::in_place_index<1>, u.error()) {}
  template <class G>
  constexpr expected(unexpected<G>&& u) : v_(std::in_place_index<1>, std::move(u).error()) {}
  template <class... A>
  constexpr explicit expected(std::in_place_t, A&&... a) : v_(std::in_place_index<0>, std::forward<A>(a)...) {}

  constexpr bool has_value() const noexcept { return v_.index() == 0; }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  // check() aborts on an error before std::get runs, so operator*, -> and value() end the program
  // instead of throwing; the comma drops check's result.
  constexpr T& operator*() & { return check(), std::get<0>(v_); }
  constexpr const T& operator*() const& { return check(), std::get<0>(v_); }
  constexpr T&& operator*() && { return check(), std::get<0>(std::move(v_)); }
  constexpr T* operator->() { return &**this; }
  constexpr const T* operator->() const { return &**this; }
  constexpr T& value() & { return **this; }
  constexpr const T& value() const& { return **this; }
  constexpr T&& value() && { return *std::move(*this); }
  template <class U>
  constexpr T value_or(U&& other) const& {
    return has_value() ? std::get<0>(v_) : static_cast<T>(std::forward<U>(other));
  }
  template <class U>
  constexpr T value_or(U&& other) && {
    return has_value() ? std::get<0>(std::move(v_)) : static_cast<T>(std::forward<U>(other));
  }

  // Unchecked: on a held value std::get<1> throws std::bad_variant_access rather than aborting.
  constexpr const E& error() const& { return std::get<1>(v_); }
  constexpr E& error() & { return std::get<1>(v_); }
  constexpr E&& error() && { return std::get<1>(std::move(v_)); }

  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, expected> && !isUnexpected<std::remove_cvref_t<U>>)
  friend constexpr bool operator==(const expected& x, const U& v) {
    return x.has_value() && *x == v;
  }

 private:
  constexpr bool check() const {
    if (!has_value()) std::abort();
    return true;
  }
  std::variant<T, E> v_;
};

template <class E>
class expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  // Default construction is success, so `return {};` in a Status function reports no error.
  constexpr expected() noexcept : v_(std::in_place_index<0>) {}
  template <class G>
  constexpr expected(const unexpected<G>& u) : v_(std::in_place_index<1>, u.error()) {}
  template <class G>
  constexpr expected(unexpected<G>&& u) : v_(std::in_place_index<1>, std::move(u).error()) {}

  constexpr bool has_value() const noexcept { return v_.index() == 0; }
  constexpr explicit operator bool() const noexcept { return has_value(); }
  // Does nothing and never checks; only value() aborts on an error.
  constexpr void operator*() const noexcept {}
  constexpr void value() const {
    if (!has_value()) std::abort();
  }

  constexpr const E& error() const& { return std::get<1>(v_); }
  constexpr E& error() & { return std::get<1>(v_); }
  constexpr E&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<std::monostate, E> v_;
};

}  // namespace dokvela_compat

namespace std {
using dokvela_compat::expected;
using dokvela_compat::unexpected;
}  // namespace std
