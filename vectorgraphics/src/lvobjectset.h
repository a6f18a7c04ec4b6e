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
//   4. A context being torn down removes FindOwnedBy(itself) until none is
//      left, then Release()s the set and deletes it when that returns 0.
//
// T needs AddRef() and an int Release() that returns the new count.
#pragma once

#include <VG/openvg.h>

#include "lvarray2.h"
#include "lvdebug.h"
#include "lvmemory.h"

class VGContext;

template <class T>
struct lvObjectSetEntry {
  T* object;
  VGContext* owner;
};

template <class T>
class lvObjectSet : public lvHeapObject {
 public:
  lvObjectSet() : refCount(0) {}
  ~lvObjectSet() {
    DEBUGCHK_LINE(refCount == 0, 67);
    DEBUGCHK_LINE(entries.Size() == 0, 68);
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
    int oldSize = entries.Size();
    lvObjectSetEntry<T> entry = {object, owner};
    if (!entries.Append(entry) || entries.Size() != oldSize + 1)
      return false;
    object->AddRef();
    return true;
  }

  // Takes the object's entry out and releases the creator's reference,
  // deleting the object when that was the last one. The entry is found
  // before anything is released, so an object that is not listed is left
  // alone (callers validate the handle first; this is a caller error).
  void Remove(T* object) {
    int index = IndexOf(object);
    DEBUGCHK_LINE(index >= 0, 107);
    if (index < 0)
      return;
    entries.remove(index, 1);
    if (object->Release() == 0)
      delete object;
  }

  // Whether the handle names a listed object (addresses compared only).
  bool Contains(VGHandle handle) const {
    for (int i = 0; i < entries.Size(); ++i) {
      if (reinterpret_cast<VGHandle>(entries[i].object) == handle)
        return true;
    }
    return false;
  }

  // The first object created by that context, or NULL.
  T* FindOwnedBy(const VGContext* owner) const {
    for (int i = 0; i < entries.Size(); ++i) {
      if (entries[i].owner == owner)
        return entries[i].object;
    }
    return NULL;
  }

  int Size() const { return entries.Size(); }
  int GetRefCount() const { return refCount; }

 private:
  int IndexOf(const T* object) const {
    for (int i = 0; i < entries.Size(); ++i) {
      if (entries[i].object == object)
        return i;
    }
    return -1;
  }

  int refCount;
  lvArray2<lvObjectSetEntry<T>> entries;
};
