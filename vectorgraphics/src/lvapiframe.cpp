// The current context, the error record and the caller-array element helpers.
#include "lvapiframe.h"

#include <string.h>

#include "lvcontext.h"
#include "lvdebug.h"
#include "lvnumber.h"

namespace {

// One plain process-wide pointer: the API is called from one thread at a time.
VGContext* g_currentContext = NULL;

// Copies the bytes instead of casting the pointer, since the array may hold ints or floats and
// reading one through the other's type would break the aliasing rules.
VGuint WordAt(const void* a, int i) {
  VGuint word;
  memcpy(&word, static_cast<const unsigned char*>(a) + 4 * i, 4);
  return word;
}

void StoreWord(void* a, int i, VGuint word) {
  memcpy(static_cast<unsigned char*>(a) + 4 * i, &word, 4);
}

float FloatOfWord(VGuint word) {
  float f;
  memcpy(&f, &word, 4);
  return f;
}

VGuint WordOfFloat(float f) {
  VGuint word;
  memcpy(&word, &f, 4);
  return word;
}

}  // namespace

VGContext* lvGetCurrentContext() {
  return g_currentContext;
}

void lvMakeContextCurrent(VGContext* context) {
  // Only the pointer is stored; the context is neither created nor deleted here.
  g_currentContext = context;
}

void lvSetError(VGContext* context, VGErrorCode error) {
  DEBUGCHK(context != NULL);
  if (context && context->error == VG_NO_ERROR)
    context->error = error;
}

bool lvIsAligned(const void* pointer, int size) {
  DEBUGCHK_LINE(size == 1 || size == 2 || size == 4, 124);
  if (size != 1 && size != 2 && size != 4)
    return false;
  // For a power of two, size - 1 masks the low bits: with size 4 an address ending in 6 gives 6 &
  // 3 = 2 and is not aligned.
  return (reinterpret_cast<uintptr_t>(pointer) & static_cast<uintptr_t>(size - 1)) == 0;
}

VGint lvReadValueInt(const void* a, lvValueType type, int n, int i) {
  DEBUGCHK_LINE(i >= 0, 224);
  if (i < 0 || i >= n || !a)
    return 0;
  VGuint word = WordAt(a, i);
  if (type == LV_VALUE_FLOAT)
    return lvFloatToIntSat(FloatOfWord(word));
  return static_cast<VGint>(word);
}

// An int is scaled in 64 bits before it is saturated, since 40000 * 65536 = 2621440000 no longer
// fits in a signed 32-bit word.
lvNumber lvReadValueNumber(const void* a, lvValueType type, int n, int i) {
  DEBUGCHK_LINE(i >= 0, 238);
  if (i < 0 || i >= n || !a)
    return lvNumber::Zero;
  VGuint word = WordAt(a, i);
  if (type == LV_VALUE_FLOAT)
    return lvNumber::FromFloatNonZero(FloatOfWord(word));
  // Saturated into the number range, as the float form is.
  return lvSatFromWide(static_cast<int64_t>(static_cast<VGint>(word)) * 65536);
}

void lvWriteValueInt(void* a, lvValueType type, int n, int i, VGint value) {
  DEBUGCHK_LINE(i >= 0, 268);
  DEBUGCHK_LINE(a != NULL, 269);
  if (i < 0 || i >= n || !a)
    return;
  // Ints beyond 24 bits may be rounded here: 16777217 goes out as 16777216.
  if (type == LV_VALUE_FLOAT)
    StoreWord(a, i, WordOfFloat(static_cast<float>(value)));
  else
    StoreWord(a, i, static_cast<VGuint>(value));
}

void lvWriteValueNumber(void* a, lvValueType type, int n, int i, lvNumber value) {
  DEBUGCHK_LINE(i >= 0, 252);
  DEBUGCHK_LINE(a != NULL, 253);
  if (i < 0 || i >= n || !a)
    return;
  // The int form takes the floor, so -0.5 goes out as -1, whereas lvReadValueInt truncates toward
  // zero.
  if (type == LV_VALUE_FLOAT)
    StoreWord(a, i, WordOfFloat(value.ToFloat()));
  else
    StoreWord(a, i, static_cast<VGuint>(value.ToInt()));
}
