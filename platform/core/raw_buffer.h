// SPDX-License-Identifier: GPL-3.0-or-later
// A growable array of plain values that leaves new elements unset and keeps
// its memory when cleared. Loading a table again fills the same memory: fresh
// pages cost far more here than the bytes written into them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace vantrel {

template <class T>
class RawBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  RawBuffer() = default;
  RawBuffer(RawBuffer&& other) noexcept { Swap(other); }
  RawBuffer& operator=(RawBuffer&& other) noexcept {
    RawBuffer taken(std::move(other));
    Swap(taken);
    return *this;
  }
  RawBuffer(const RawBuffer& other) { Assign(other); }
  RawBuffer& operator=(const RawBuffer& other) {
    if (this != &other) {
      Assign(other);
    }
    return *this;
  }
  ~RawBuffer() = default;

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

  void clear() { size_ = 0; }

  void reserve(std::size_t count) {
    if (count <= capacity_) {
      return;
    }
    std::unique_ptr<T[]> grown = std::make_unique_for_overwrite<T[]>(count);
    if (size_ != 0) {
      std::memcpy(grown.get(), data_.get(), size_ * sizeof(T));
    }
    data_ = std::move(grown);
    capacity_ = count;
  }

  // Elements past the old size are left unset.
  void resize(std::size_t count) {
    if (count > capacity_) {
      reserve(std::max(count, capacity_ + capacity_ / 2));
    }
    size_ = count;
  }

  void push_back(const T& value) {
    if (size_ == capacity_) {
      reserve(std::max<std::size_t>(16, capacity_ * 2));
    }
    data_[size_++] = value;
  }

 private:
  void Assign(const RawBuffer& other) {
    clear();
    resize(other.size_);
    if (size_ != 0) {
      std::memcpy(data_.get(), other.data_.get(), size_ * sizeof(T));
    }
  }

  void Swap(RawBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vantrel
