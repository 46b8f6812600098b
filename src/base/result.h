#pragma once
// The result of an operation that can fail: its value, or a failure of the operation's own enum with a
// detail (a system error text, a file name). The texts a user reads are made from it at the edge, where
// the message is shown.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace yanzhou {

template <class Failure>
struct Fault {
  Failure kind;
  std::string detail;
};

template <class T, class Failure>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: a value converts, as a return statement wants
  Result(Fault<Failure> fault) : state_(std::move(fault)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Fault<Failure>& fault() const { return std::get<1>(state_); }

 private:
  std::variant<T, Fault<Failure>> state_;
};

template <class Failure>
class Result<void, Failure> {
 public:
  Result() = default;
  Result(Fault<Failure> fault) : fault_(std::move(fault)) {}  // NOLINT

  bool ok() const { return !fault_; }
  explicit operator bool() const { return ok(); }
  const Fault<Failure>& fault() const { return *fault_; }

 private:
  std::optional<Fault<Failure>> fault_;
};

}  // namespace yanzhou
