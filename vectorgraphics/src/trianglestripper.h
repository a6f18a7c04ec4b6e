// Joins a list of triangles into one triangle strip.
//
// How to use:
//   1. Reset() (a fresh stripper is reset), then AddTriangle(t) for every
//      triangle; each one extends the first strip whose open (last) edge it
//      shares, or starts a new strip.
//   2. BuildStrip(out) writes all strips chained into one, joined through
//      repeated vertices where two strips do not continue each other.
// The facing of the triangles is not kept: the GL renderer does not cull.
//
// A triangle always goes to the first strip whose open edge it shares; an
// index from open edges to strips finds that strip without trying them all.
// The index holds only each edge's hash and its strip; a hit is confirmed
// against the strip's own vertices. The strips' vertices live in one pool,
// each strip a chain through it, so that a new strip costs no allocation of
// its own.
#pragma once

#include <stdint.h>

#include "lvarray2.h"
#include "lvmemory.h"
#include "lvtesssweep.h"
#include "lvvecmat.h"

class TriangleStripper : public lvHeapObject {
 public:
  TriangleStripper();
  ~TriangleStripper();

  // Forgets all strips; storage beyond a small working size is given back.
  void Reset();
  void AddTriangle(const lvTriangle& triangle);
  void BuildStrip(lvArray2<lvVector2>& output);

 private:
  TriangleStripper(const TriangleStripper&);
  TriangleStripper& operator=(const TriangleStripper&);

  // A strip: its vertices in order are a chain through the pool.
  struct Strip {
    int first;
    int beforeLast;
    int last;
    int size;
    uint32_t offered[3];  // hashes of the edges it offers (see Offers)
  };
  struct Vertex {
    lvVector2 point;
    int next;  // -1 at the end of the strip
  };
  // One offer in the index: the open edge's hash and the strip.
  struct Slot {
    uint32_t hash;
    int strip;  // -1 empty slot
  };

  int Offers(const Strip& strip, const lvVector2* ends[3][2]) const;
  bool StripOffers(int strip, const lvVector2& a, const lvVector2& b) const;
  int NewVertex(const lvVector2& point);
  bool Append(Strip& strip, const lvVector2& point);
  bool StartStrip(Strip& strip, const lvTriangle& triangle);
  int TryOpenEdge(Strip& strip, const lvTriangle& triangle);
  int TryExtendStrip(Strip& strip, const lvTriangle& triangle);
  bool Offer(uint32_t hash, int strip);
  void Withdraw(uint32_t hash, int strip);
  void OfferEdges(int strip, int count, const uint32_t* hashes);
  void WithdrawEdges(int strip);
  int FirstStripWith(const lvVector2& a, const lvVector2& b, uint32_t hash) const;
  bool Grow();
  bool ClearIndex(int slots);

  lvTessList<Strip> strips;
  lvTessList<Vertex> pool;
  lvTessList<Slot> index;  // open addressing, size a power of two
  int indexUsed;           // slots in use
  bool indexValid;         // false after a failed growth: strips are tried in order
  bool outOfMemory;        // a strip lost a vertex: BuildStrip yields nothing
};
