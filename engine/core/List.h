#pragma once
// List<T>: the game's growable list. Indexing is checked: a bad index throws
// IndexOutOfRangeError, and a bad range throws ArgumentOutOfRangeError naming the parameter,
// so that a caller's mistake aborts its handler instead of corrupting memory.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/core/Errors.h"

namespace engine {

template <class T>
class List {
 public:
  using value_type = T;
  List() = default;
  List(std::initializer_list<T> items) : items_(items) {}
  explicit List(std::vector<T> items) : items_(std::move(items)) {}

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  T& operator[](int index) { return items_[Checked(index)]; }
  const T& operator[](int index) const { return items_[Checked(index)]; }

  void Add(T item) { items_.push_back(std::move(item)); }
  void Insert(int index, T item) {
    if (index < 0 || index > Count()) throw ArgumentOutOfRangeError("index");
    items_.insert(items_.begin() + index, std::move(item));
  }
  void RemoveAt(int index) {
    if (index < 0 || index >= Count()) throw ArgumentOutOfRangeError("index");
    items_.erase(items_.begin() + index);
  }
  // Removes the first equal element; false when there is none.
  bool Remove(const T& item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
  }
  void Clear() { items_.clear(); }
  bool Contains(const T& item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }
  int IndexOf(const T& item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  // A copy of `count` elements from `index`.
  List GetRange(int index, int count) const {
    if (index < 0) throw ArgumentOutOfRangeError("index");
    if (count < 0) throw ArgumentOutOfRangeError("count");
    if (index + count > Count())
      throw ArgumentOutOfRangeError("count", "Offset and length were out of bounds for the list.");
    return List(std::vector<T>(items_.begin() + index, items_.begin() + index + count));
  }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<T>& items() const { return items_; }
  std::vector<T>& items() { return items_; }

  friend bool operator==(const List&, const List&) = default;

 private:
  std::size_t Checked(int index) const {
    if (index < 0 || index >= Count()) throw IndexOutOfRangeError();
    return static_cast<std::size_t>(index);
  }
  std::vector<T> items_;
};

}  // namespace engine
