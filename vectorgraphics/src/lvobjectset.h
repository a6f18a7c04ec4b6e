// Per-kind sets of live objects: what makes an API handle valid.
//
// A handle is the address of the object it names; it is valid in a context
// exactly while the object is listed in that context's set of its kind. Each
// entry pairs the object with the context that created it, and the set holds
// the creator's reference to the object.
//
// How to use:
//   1. A creation call builds the object and calls Add(object, context); when
//      Add fails the caller still owns the object and deletes it.
//   2. Every entry point checks a handle with Contains() before touching it.
//   3. A destroy call checks the handle, then Remove()s it: the entry goes and
//      the creator's reference is released (the object is deleted at 0).
//   4. A context being torn down calls RemoveOwnedBy(itself), then Release()s
//      the set and deletes it when that returns 0.
//
// Every API call checks its handles, so lookups must not depend on how many
// objects live: beside the entries (in creation order) the set keeps a hash
// index from object address to entry position. A removed entry leaves a hole
// that later lookups skip; the holes are squeezed out, keeping the order, once
// they outnumber the live entries, so removal and teardown cost constant time
// per object.
//
// T needs AddRef() and an int Release() that returns the new count.
#pragma once

#include <VG/openvg.h>
#include <stdint.h>

#include "lvarray2.h"
#include "lvdebug.h"
#include "lvmemory.h"

class VGContext;

template <class T>
struct lvObjectSetEntry {
  T* object;  // NULL: a hole left by a removal
  VGContext* owner;
};

// Open-addressing index from addresses to entry positions (linear probing,
// at most half full, deletions by backward shift so no markers are needed).
class lvAddressIndex {
 public:
  lvAddressIndex() : used(0) {}

  // Room for `count` keys; false (index unchanged) when it cannot grow.
  bool Reserve(int count) {
    if (count * 2 <= keys.Size())
      return true;
    int64_t size = keys.Size() ? 2 * static_cast<int64_t>(keys.Size()) : 16;
    while (size < 2 * static_cast<int64_t>(count))
      size *= 2;
    if (size > INT32_MAX / 2)
      return false;
    lvArray2<const void*> grownKeys;
    lvArray2<int> grownPositions;
    grownKeys.Resize(static_cast<int>(size));
    grownPositions.Resize(static_cast<int>(size));
    if (grownKeys.Size() != size || grownPositions.Size() != size)
      return false;
    grownKeys.Swap(keys);
    grownPositions.Swap(positions);
    ClearSlots();
    for (int i = 0; i < grownKeys.Size(); ++i) {
      if (grownKeys[i])
        Insert(grownKeys[i], grownPositions[i]);
    }
    return true;
  }

  // The position stored with the key, or -1.
  int Find(const void* key) const {
    const int s = Slot(key);
    return s < 0 ? -1 : positions.Data()[s];
  }
  // Whether the key is indexed: the keys alone are probed, so that a check
  // touches half the memory a lookup of the position does.
  bool Has(const void* key) const { return Slot(key) >= 0; }

  // The key must not be indexed yet, and Reserve must have made room.
  void Insert(const void* key, int position) {
    const void** k = keys.Data();
    uint32_t s = Hash(key) & Mask();
    while (k[s])
      s = (s + 1) & Mask();
    k[s] = key;
    positions.Data()[s] = position;
    ++used;
  }

  void Erase(const void* key) {
    int found = Slot(key);
    if (found < 0)
      return;
    const void** k = keys.Data();
    int* p = positions.Data();
    uint32_t hole = static_cast<uint32_t>(found);
    // Pull back later members of the probe run that may not live behind
    // the hole, so that every key stays reachable from its home slot.
    for (uint32_t s = (hole + 1) & Mask(); k[s]; s = (s + 1) & Mask()) {
      uint32_t home = Hash(k[s]) & Mask();
      if (((s - home) & Mask()) >= ((s - hole) & Mask())) {
        k[hole] = k[s];
        p[hole] = p[s];
        hole = s;
      }
    }
    k[hole] = NULL;
    --used;
  }

  // Forgets every key (the storage stays).
  void ClearSlots() {
    for (int i = 0; i < keys.Size(); ++i)
      keys[i] = NULL;
    used = 0;
  }
  int Used() const { return used; }

 private:
  // The slot holding the key, or -1.
  int Slot(const void* key) const {
    if (keys.Size() == 0)
      return -1;
    const void* const* k = keys.Data();
    for (uint32_t s = Hash(key) & Mask();; s = (s + 1) & Mask()) {
      if (k[s] == key)
        return static_cast<int>(s);
      if (!k[s])
        return -1;
    }
  }

  static uint32_t Hash(const void* key) {
    uint64_t a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    a ^= a >> 29;
    a *= 0xBF58476D1CE4E5B9ull;
    a ^= a >> 32;
    return static_cast<uint32_t>(a);
  }
  uint32_t Mask() const { return static_cast<uint32_t>(keys.Size() - 1); }

  // Parallel arrays, size 0 or a power of two: a NULL key is an empty slot.
  lvArray2<const void*> keys;
  lvArray2<int> positions;
  int used;
};

template <class T>
class lvObjectSet : public lvHeapObject {
 public:
  lvObjectSet() : refCount(0), holes(0), walking(0) {}
  ~lvObjectSet() {
    DEBUGCHK_LINE(refCount == 0, 67);
    DEBUGCHK_LINE(Size() == 0, 68);
  }
  lvObjectSet(const lvObjectSet&) = delete;
  lvObjectSet& operator=(const lvObjectSet&) = delete;

  // One more context uses the set.
  void AddRef() { ++refCount; }
  // One context fewer; the caller deletes the set at 0.
  int Release() {
    --refCount;
    DEBUGCHK_LINE(refCount >= 0, 79);
    return refCount;
  }

  // Lists the object with its creator and takes the creator's reference.
  // False when the entry could not be stored: nothing changed, and the object
  // (without a reference taken) is the caller's to delete.
  bool Add(T* object, VGContext* owner) {
    if (!index.Reserve(index.Used() + 1))
      return false;
    int oldSize = entries.Size();
    lvObjectSetEntry<T> entry = {object, owner};
    entries.Append(entry);
    if (entries.Size() != oldSize + 1)
      return false;
    index.Insert(object, oldSize);
    object->AddRef();
    return true;
  }

  // Takes the object's entry out and releases the creator's reference,
  // deleting the object when that was the last one. The entry is found
  // before anything is released, so an object that is not listed is left
  // alone (callers validate the handle first; this is a caller error).
  void Remove(T* object) {
    int position = object ? index.Find(object) : -1;
    DEBUGCHK_LINE(position >= 0, 107);
    if (position < 0)
      return;
    TakeOut(position);
    if (object->Release() == 0)
      delete object;
    Squeeze();
  }

  // Removes every object that context created, first created first, as
  // repeated Remove(FindOwnedBy(owner)) would, in one pass over the entries.
  void RemoveOwnedBy(const VGContext* owner) {
    ++walking;
    // Objects released on the way may list new ones; the pass sees those too.
    for (int i = 0; i < entries.Size(); ++i) {
      T* object = entries[i].object;
      if (!object || entries[i].owner != owner)
        continue;
      TakeOut(i);
      if (object->Release() == 0)
        delete object;
    }
    --walking;
    Squeeze();
  }

  // Whether the handle names a listed object (addresses compared only).
  bool Contains(VGHandle handle) const {
    return handle != 0 && index.Has(reinterpret_cast<const void*>(handle));
  }

  // The first object created by that context, or NULL.
  T* FindOwnedBy(const VGContext* owner) const {
    for (int i = 0; i < entries.Size(); ++i) {
      if (entries[i].object && entries[i].owner == owner)
        return entries[i].object;
    }
    return NULL;
  }

  int Size() const { return entries.Size() - holes; }
  int GetRefCount() const { return refCount; }

 private:
  void TakeOut(int position) {
    index.Erase(entries[position].object);
    entries[position].object = NULL;
    ++holes;
  }

  // Drops the holes, keeping the order, once they are the majority.
  void Squeeze() {
    if (walking || holes == 0 || holes * 2 < entries.Size())
      return;
    int kept = 0;
    for (int i = 0; i < entries.Size(); ++i) {
      if (entries[i].object)
        entries[kept++] = entries[i];
    }
    entries.Resize(kept);
    holes = 0;
    index.ClearSlots();
    for (int i = 0; i < kept; ++i)
      index.Insert(entries[i].object, i);
  }

  int refCount;
  lvArray2<lvObjectSetEntry<T>> entries;
  lvAddressIndex index;
  int holes;    // entries whose object is NULL
  int walking;  // a RemoveOwnedBy pass is under way: positions must stay
};
