// Arrays numbered from 1 (or from any lower bound), column-major: the first
// index varies fastest in memory. One template serves ranks 1 to 4.
// Allocation zero-fills (value-initialises). With SEMITRI_CHECK_BOUNDS every
// index is checked and a bad one throws std::out_of_range.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace semitri {

// An index range lo..hi (inclusive). An extent below 1 gives an empty range.
struct Bounds {
  int lo = 1;
  int hi = 0;
  Bounds() = default;
  Bounds(int n) : lo(1), hi(n) {}  // NOLINT: 1..n
  Bounds(int l, int h) : lo(l), hi(h) {}
  int extent() const { return hi >= lo ? hi - lo + 1 : 0; }
};

// The machine's physical memory in bytes.
inline double physical_memory_bytes() {
  static const double bytes = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<double>(pages) * static_cast<double>(size)
                                 : 1e18;
  }();
  return bytes;
}

template <class T, int R>
class Array {
  static_assert(R >= 1 && R <= 4, "rank 1 to 4");
  static_assert(!std::is_same_v<T, bool>, "use char or int for logical arrays");

 public:
  Array() { lo_.fill(1); ext_.fill(0); stride_.fill(0); }

  template <class... B>
  explicit Array(B... b) : Array() {
    allocate(b...);
  }

  // Allocates with the given bounds (an int n means 1..n) and zero-fills.
  template <class... B>
  void allocate(B... b) {
    static_assert(sizeof...(B) == R, "one bound per dimension");
    std::array<Bounds, R> bs{Bounds(b)...};
    int64_t total = 1;
    for (int d = 0; d < R; ++d) {
      lo_[d] = bs[d].lo;
      ext_[d] = bs[d].extent();
      stride_[d] = total;
      total *= ext_[d];
    }
    // A table larger than the machine's memory cannot be filled: refuse it
    // as a failed allocation rather than let the zero fill exhaust memory.
    if (static_cast<double>(total) * sizeof(T) > physical_memory_bytes()) throw std::bad_alloc();
    v_.assign(static_cast<size_t>(total), T{});
    allocated_ = true;
  }

  void deallocate() {
    v_.clear();
    v_.shrink_to_fit();
    ext_.fill(0);
    allocated_ = false;
  }

  bool allocated() const { return allocated_; }
  int64_t size() const { return static_cast<int64_t>(v_.size()); }
  bool empty() const { return v_.empty(); }
  int extent(int dim = 1) const { return ext_[dim - 1]; }
  int lbound(int dim = 1) const { return lo_[dim - 1]; }
  int ubound(int dim = 1) const { return lo_[dim - 1] + ext_[dim - 1] - 1; }

  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  std::vector<T>& vec() { return v_; }
  const std::vector<T>& vec() const { return v_; }

  void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }

  template <class... I>
  T& operator()(I... i) {
    return v_[offset(i...)];
  }
  template <class... I>
  const T& operator()(I... i) const {
    return v_[offset(i...)];
  }

  // Address of an element, for handing a column to a routine or a library.
  template <class... I>
  T* ptr(I... i) {
    return v_.data() + offset(i...);
  }
  template <class... I>
  const T* ptr(I... i) const {
    return v_.data() + offset(i...);
  }

 private:
  template <class... I>
  size_t offset(I... i) const {
    static_assert(sizeof...(I) == R, "one index per dimension");
    const std::array<int, R> idx{static_cast<int>(i)...};
    int64_t off = 0;
    for (int d = 0; d < R; ++d) {
      const int k = idx[d] - lo_[d];
#ifdef SEMITRI_CHECK_BOUNDS
      if (k < 0 || k >= ext_[d]) bad_index(d, idx[d]);
#endif
      off += k * stride_[d];
    }
    return static_cast<size_t>(off);
  }

  [[noreturn]] void bad_index(int d, int i) const {
    throw std::out_of_range("array index " + std::to_string(i) +
                            " out of bounds " + std::to_string(lo_[d]) +
                            ".." + std::to_string(lo_[d] + ext_[d] - 1) +
                            " in dimension " + std::to_string(d + 1));
  }

  std::vector<T> v_;
  std::array<int, R> lo_;
  std::array<int, R> ext_;
  std::array<int64_t, R> stride_;
  bool allocated_ = false;
};

template <class T>
using Array1 = Array<T, 1>;
template <class T>
using Array2 = Array<T, 2>;
template <class T>
using Array3 = Array<T, 3>;
template <class T>
using Array4 = Array<T, 4>;

}  // namespace semitri
