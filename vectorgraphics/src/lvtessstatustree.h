// An ordered index over the edges on pass 2's sweep line, so that an event
// finds its place in logarithmic time instead of walking the line.
//
// How to use (lvSweepStatus does this):
//   1. Reset(keep) before a group.
//   2. Grow(slots) whenever the owner's edge storage grows: node n belongs to
//      edge slot n.
//   3. InsertAfter(node, after, boundary) when an edge joins the line just
//      below `after` (-1: at the top); Remove(node) when it leaves.
//   4. Descend from Root() through Left()/Right() with the owner's side test;
//      LastBoundaryAtOrAbove(node) gives the nearest boundary edge at or
//      above a node.
//
// The tree's in-order sequence is the line's order from top to bottom, and
// each node counts the boundary edges in its subtree.
#pragma once

#include "lvtesstreap.h"

struct lvStatusNode {
  int left;
  int right;
  int parent;
  uint32_t priority;
  int boundaries;  // boundary edges in the subtree
  bool boundary;
};

class lvStatusTree : public lvTreap<lvStatusNode, lvStatusTree> {
 public:
  void InsertAfter(int node, int after, bool boundary);
  void Remove(int node) { Detach(node); }
  // The last boundary node in order up to and including `node`, or -1.
  int LastBoundaryAtOrAbove(int node) const;

 private:
  friend class lvTreap<lvStatusNode, lvStatusTree>;
  int Count(int node) const { return node < 0 ? 0 : nodes[node].boundaries; }
  bool Recount(int node);
  int LastBoundaryIn(int subtree) const;
};
