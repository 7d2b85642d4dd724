// The list storage of the linking attributes (feature, component and attribute-reference lists).
//
// A program that empties a list by removing its first element over and over is common (each
// removal of a link by value finds the first occurrence), and a plain vector shifts every later
// element on each such removal, so emptying n elements costs n * n / 2 moves. This list keeps its
// elements in a vector after a dead prefix: a removal in the front half shifts the elements before
// it one place towards the back and grows the prefix, a removal in the back half shifts the
// elements after it, so a removal costs the distance to the nearer end. The prefix is given back
// once it is longer than the live part, which costs at most one move per earlier removal.
// Positions, order and answers are those of a vector.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace qor::embedded::detail {

template <class T>
class LinkList {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  iterator begin() noexcept { return items_.begin() + Offset(); }
  iterator end() noexcept { return items_.end(); }
  const_iterator begin() const noexcept { return items_.begin() + Offset(); }
  const_iterator end() const noexcept { return items_.end(); }

  std::size_t size() const noexcept { return items_.size() - head_; }
  bool empty() const noexcept { return size() == 0; }
  T& operator[](std::size_t index) noexcept { return items_[head_ + index]; }
  const T& operator[](std::size_t index) const noexcept { return items_[head_ + index]; }

  void reserve(std::size_t count) { items_.reserve(head_ + count); }
  void clear() noexcept {
    items_.clear();
    head_ = 0;
  }
  template <class V>
  void push_back(V&& value) {
    items_.push_back(std::forward<V>(value));
  }
  T& emplace_back() { return items_.emplace_back(); }

  // Inserts value before where and returns an iterator to it. In the front half with a dead
  // prefix to use, the elements before where move one place towards the front.
  template <class V>
  iterator insert(const_iterator where, V&& value) {
    const auto index = static_cast<std::size_t>(where - begin());
    if (head_ == 0 || index >= size() / 2) return items_.insert(where, std::forward<V>(value));
    --head_;
    std::move(begin() + 1, begin() + Offset(index + 1), begin());
    (*this)[index] = std::forward<V>(value);
    return begin() + Offset(index);
  }

  // Removes the element at where and returns an iterator to the element after it.
  iterator erase(const_iterator where) {
    const auto index = static_cast<std::size_t>(where - begin());
    if (index >= size() / 2) return items_.erase(where);
    const iterator first = begin();
    std::move_backward(first, first + Offset(index), first + Offset(index + 1));
    *first = T{};  // gives back what the dead slot held (an attribute name's buffer, for one)
    ++head_;
    if (head_ > size()) Compact();
    return begin() + Offset(index);
  }

  // Removes every element for which remove(element) holds, keeping the others in order.
  template <class Predicate>
  void EraseIf(Predicate remove) {
    Compact();
    std::erase_if(items_, remove);
  }

 private:
  using Difference = typename std::vector<T>::difference_type;
  static Difference Offset(std::size_t count) noexcept { return static_cast<Difference>(count); }
  Difference Offset() const noexcept { return Offset(head_); }

  void Compact() {
    items_.erase(items_.begin(), items_.begin() + Offset());
    head_ = 0;
  }

  std::vector<T> items_;
  std::size_t head_ = 0;  // dead slots at the front of items_
};

}  // namespace qor::embedded::detail
