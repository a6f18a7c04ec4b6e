// lvArray2<T>: the one container of the vector library, a growable array held
// contiguously in a single block from lvMalloc.
//
// How to use:
//   1. Append(element) adds one element, growing the storage by a quarter plus
//      two slots when full (capacities 2, 4, 7, 10, 14, 19, 25, ...).
//   2. Resize(n) sets the size, constructing new elements with T(); resize(n)
//      only changes the size (new slots stay raw). Both pick n + n/4 + 2 slots
//      and give storage back only when that falls below half of what is held.
//   3. Read and write elements with operator[] and Tail(); take them out with
//      Remove/RemoveFirst/remove; install a freshly built array with Swap.
//
// Element types must survive being moved as raw bytes (no self-pointers): the
// storage moves with lvMemMove, without copy constructors or destructors.
// New elements are built with T() (Resize) or T's copy constructor (Append);
// removed elements are destroyed with ~T().
//
// Misuse (bad indices, a negative size, an empty Tail) and failed growth are
// reported through lvDebugMessage and, with the checked policy, a DEBUGCHK;
// the call then carries on safely: sizes and byte counts are checked, nothing
// is written outside the block after a failed growth, and element access never
// hands out NULL (an array without storage yields a zeroed scratch element).
// The tessellator's arrays use lvArray2<T, false>: the same messages, no checks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <new>

#include "lvdebug.h"
#include "lvmemory.h"
#include "lvnumber.h"

template <class T, bool kChecked = true>
class lvArray2 {
 public:
  lvArray2() : capacity_(0), size_(0), data_(NULL) {}
  lvArray2(const lvArray2& other) : capacity_(0), size_(0), data_(NULL) { *this = other; }
  ~lvArray2() { Clear(); }

  int Size() const { return size_; }
  int Capacity() const { return capacity_; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }

  T& operator[](int i) {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(size_))
      return OutOfRange(i, 427);
    return data_[i];
  }
  const T& operator[](int i) const {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(size_))
      return const_cast<lvArray2*>(this)->OutOfRange(i, 405);
    return data_[i];
  }

  // Copies the element onto the end; returns the new element. When the
  // storage cannot grow, nothing is added and a scratch element is returned.
  T* Append(const T& element) {
    // An element of this very array stays valid by index across the growth.
    ptrdiff_t ownIndex = IndexInStorage(&element);
    if (size_ >= capacity_) {
      int64_t grown = static_cast<int64_t>(capacity_) + (capacity_ >> 2) + 2;
      if (grown <= INT32_MAX)
        SetCapacity(static_cast<int>(grown));
      else
        Check(false, 830);
      if (size_ >= capacity_)
        return Scratch();
    }
    const T& source = ownIndex >= 0 ? data_[ownIndex] : element;
    T* slot = data_ + size_;
    ::new (static_cast<void*>(slot)) T(source);
    ++size_;
    return slot;
  }

  // Appends count elements (nothing when count <= 0).
  void Append(const T* elements, int count) {
    if (count <= 0)
      return;
    int64_t wanted = static_cast<int64_t>(size_) + count;
    if (wanted > INT32_MAX) {
      ReportResizeFailed(wanted > INT32_MAX ? INT32_MAX : static_cast<int>(wanted));
      return;
    }
    ptrdiff_t ownIndex = IndexInStorage(elements);
    int first = size_;
    Resize(static_cast<int>(wanted));
    if (size_ != wanted)
      return;
    const T* source = ownIndex >= 0 ? data_ + ownIndex : elements;
    for (int k = 0; k < count; ++k)
      data_[first + k] = source[k];
  }
  void Append(const lvArray2& other) {
    if (&other == this) {
      lvArray2 copy(other);
      Append(copy.data_, copy.size_);
      return;
    }
    Append(other.data_, other.size_);
  }

  // Sets the size, constructing new elements with T().
  void Resize(int n) {
    if (n < 0) {
      lvDebugMessage(1, "ERROR: lvArray2<T>::Resize(%d) - negative size invalid", n);
      Check(false, 756);
      return;
    }
    if (n > MaxElements()) {
      ReportResizeFailed(n);
      return;
    }
    int oldSize = size_;
    resize(n);
    if (size_ != n)
      return;
    // Unsigned bounds: the count of new slots is never larger than n.
    for (uint32_t k = static_cast<uint32_t>(oldSize); k < static_cast<uint32_t>(n); ++k)
      ::new (static_cast<void*>(data_ + k)) T();
  }

  // Sets the size without constructing new slots; destroys elements taken away.
  void resize(int n) {
    if (n < 0) {
      ReportResizeFailed(n);
      return;
    }
    if (size_ < n && n <= capacity_) {
      size_ = n;
      return;
    }
    DestroyRange(n, size_);
    if (n < size_)
      size_ = n;
    if (n == 0) {
      Reallocate(0, false);
      return;
    }
    int64_t wanted = static_cast<int64_t>(n) + (n >> 2) + 2;
    if (wanted > INT32_MAX) {
      // The growth size itself overflows: a failed growth.
      if (n > capacity_) {
        ReportResizeFailed(n);
        return;
      }
    } else if (wanted > capacity_ || wanted < (capacity_ >> 1)) {
      Reallocate(static_cast<int>(wanted), true);
    }
    if (n > capacity_) {
      ReportResizeFailed(n);
      return;
    }
    size_ = n;
  }

  // Destroys every element and releases the storage.
  void Clear() { resize(0); }

  // Makes the storage exactly n elements (size unchanged unless above n).
  // Prefers a fresh block when asked; falls back to resizing the old one.
  void Reallocate(int n, bool freshBlock) {
    if (n <= 0) {
      DestroyRange(0, size_);
      if (data_)
        lvFree(data_);
      data_ = NULL;
      capacity_ = size_ = 0;
      return;
    }
    size_t bytes;
    if (!ByteCount(n, &bytes))
      return;
    if (n < size_) {
      DestroyRange(n, size_);
      size_ = n;
    }
    T* block = NULL;
    if (data_ && freshBlock) {
      block = static_cast<T*>(lvMalloc(bytes));
      if (block) {
        MoveInto(block, size_ < n ? size_ : n);
        lvFree(data_);
      } else {
        block = static_cast<T*>(lvRealloc(data_, bytes));
      }
    } else if (data_) {
      block = static_cast<T*>(lvRealloc(data_, bytes));
    } else {
      block = static_cast<T*>(lvMalloc(bytes));
    }
    if (!block)
      return;
    data_ = block;
    capacity_ = n;
  }

  // The growth step of Append: a new block of exactly n elements.
  void SetCapacity(int n) {
    size_t bytes;
    T* block = (n > 0 && ByteCount(n, &bytes)) ? static_cast<T*>(lvMalloc(bytes)) : NULL;
    if (!block || n < size_) {
      if (block)
        lvFree(block);
      Check(false, 830);
      return;
    }
    if (data_) {
      MoveInto(block, size_);
      lvFree(data_);
    }
    data_ = block;
    capacity_ = n;
  }

  void Swap(lvArray2& other) {
    lvSwap(capacity_, other.capacity_);
    lvSwap(size_, other.size_);
    lvSwap(data_, other.data_);
  }

  // The last element; an empty array reports the misuse and yields the first slot.
  T* Tail() {
    if (size_ != 0)
      return data_ + size_ - 1;
    lvDebugMessage(1, "ERROR: lvArray2<T>::Tail() - Array empty. Nothing to return");
    Check(false, 202);
    return data_ ? data_ : Scratch();
  }

  // Takes element i out and returns it; an invalid index returns T().
  T Remove(int i) {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(size_)) {
      lvDebugMessage(1, "WARNING: lvArray2<T>::Remove(%d) - invalid index, nothing removed", i);
      return T();
    }
    T removed(data_[i]);
    if (size_ == 1 && capacity_ > 16) {
      Clear();
      return removed;
    }
    data_[i].~T();
    if (i < size_ - 1)
      lvMemMove(data_ + i, data_ + i + 1, static_cast<size_t>(size_ - 1 - i) * sizeof(T));
    --size_;
    return removed;
  }
  T RemoveFirst() { return Remove(0); }

  // Takes count elements out at index i.
  void remove(int i, int count) {
    if (count == 0)
      return;
    if (count < 0 || i < 0 || count > size_ - i) {
      lvDebugMessage(1,
                     "WARNING: lvArray2<T>::remove( %d, %d ) - invalid deleteCount (buffer "
                     "overrun), nothing removed",
                     i, count);
      return;
    }
    if (i == 0 && count == size_) {
      resize(0);
      return;
    }
    DestroyRange(i, i + count);
    if (i + count < size_)
      lvMemMove(data_ + i, data_ + i + count, static_cast<size_t>(size_ - i - count) * sizeof(T));
    size_ -= count;
  }

  // Shell sort with a shrink factor of 2.2; compare < 0 puts the first first.
  // The order of equal elements is not kept.
  void Sort(int (*compare)(const T*, const T*)) {
    if (size_ <= 1)
      return;
    T tmp;
    for (int gap = size_ / 2; gap > 0; gap = NextGap(gap)) {
      for (int i = gap; i < size_; ++i) {
        tmp = data_[i];
        int j = i;
        while (j >= gap && compare(&tmp, &data_[j - gap]) < 0) {
          data_[j] = data_[j - gap];
          j -= gap;
        }
        data_[j] = tmp;
      }
    }
  }
  // The gap that follows gap in Sort.
  static int NextGap(int gap) {
    return gap == 2 ? 1 : static_cast<int>(static_cast<double>(gap) / 2.2);
  }

  lvArray2& operator=(const lvArray2& other) {
    if (&other == this)
      return *this;
    Resize(other.size_);
    int n = size_ < other.size_ ? size_ : other.size_;
    for (int k = 0; k < n; ++k)
      data_[k] = other.data_[k];
    return *this;
  }

  bool operator==(const lvArray2& other) const {
    if (size_ != other.size_)
      return false;
    for (int k = 0; k < size_; ++k)
      if (data_[k] != other.data_[k])
        return false;
    return true;
  }
  bool operator!=(const lvArray2& other) const { return !(*this == other); }

 private:
  void Check(bool condition, int line) {
    if (kChecked && !condition)
      lvDebugCheckFailed(__FILE__, line);
  }

  T& OutOfRange(int i, int line) {
    lvDebugMessage(1, "ERROR: lvArray2<T>::operator[] - index %d out of range (0 to %d)", i,
                   size_ - 1);
    Check(false, line);
    return data_ ? data_[0] : *Scratch();
  }

  void ReportResizeFailed(int n) {
    lvDebugMessage(1, "ERROR: lvArray2<T>::resize(%d) - resize failed", n);
    Check(false, 988);
  }

  // The most elements a block can hold: no object may exceed PTRDIFF_MAX bytes.
  static constexpr int MaxElements() {
    return PTRDIFF_MAX / sizeof(T) < static_cast<size_t>(INT32_MAX)
               ? static_cast<int>(PTRDIFF_MAX / sizeof(T))
               : INT32_MAX;
  }

  // n * sizeof(T) without overflow.
  static bool ByteCount(int n, size_t* bytes) {
    if (n < 0 || n > MaxElements())
      return false;
    *bytes = static_cast<size_t>(n) * sizeof(T);
    return true;
  }

  // The index of p when it points at a live element of this array, else -1.
  ptrdiff_t IndexInStorage(const T* p) const {
    if (!data_)
      return -1;
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    uintptr_t begin = reinterpret_cast<uintptr_t>(data_);
    uintptr_t end = reinterpret_cast<uintptr_t>(data_ + size_);
    if (address < begin || address >= end)
      return -1;
    return static_cast<ptrdiff_t>((address - begin) / sizeof(T));
  }

  void MoveInto(T* block, int count) {
    if (count > 0)
      lvMemMove(block, data_, static_cast<size_t>(count) * sizeof(T));
  }

  void DestroyRange(int from, int to) {
    for (int k = from; k < to; ++k)
      data_[k].~T();
  }

  // A zeroed element outside any block, handed out where there is nothing to
  // hand out, so that no caller ever gets NULL.
  static T* Scratch() {
    alignas(T) static unsigned char slot[sizeof(T)];
    lvMemSet(slot, 0, sizeof(T));
    return reinterpret_cast<T*>(slot);
  }

  int32_t capacity_;
  int32_t size_;
  T* data_;
};
