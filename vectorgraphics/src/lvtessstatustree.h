// An ordered index over the edges on pass 2's sweep line, so that an event
// finds its place in logarithmic time instead of walking the line.
//
// How to use (lvSweepStatus does this):
//   1. Reset() before a group.
//   2. Grow(slots) whenever the owner's edge storage grows: node n belongs to
//      edge slot n.
//   3. InsertAfter(node, after, boundary) when an edge joins the line just
//      below `after` (-1: at the top); Remove(node) when it leaves.
//   4. Descend from Root() through Left()/Right() with the owner's side test;
//      LastBoundaryAtOrAbove(node) gives the nearest boundary edge at or
//      above a node.
//
// Terminology: the tree is a treap. Its in-order sequence is the line's
// order from top to bottom; priorities are drawn from a fixed pseudo-random
// sequence, so the shape is the same on every run (the triangles do not
// depend on the shape: the order alone decides every search). Each node
// counts the boundary edges in its subtree.
#pragma once

#include <stdint.h>

#include "lvtesssweep.h"

struct lvStatusNode {
  int left;
  int right;
  int parent;
  uint32_t priority;
  int boundaries;  // boundary edges in the subtree
  bool boundary;
};

class lvStatusTree {
 public:
  lvStatusTree() : root(-1), seed(0x9E3779B9u) {}

  void Reset(int keep);
  // False when the node storage could not grow to `slots`.
  bool Grow(int slots);
  void InsertAfter(int node, int after, bool boundary);
  void Remove(int node);

  int Root() const { return root; }
  int Left(int node) const { return nodes[node].left; }
  int Right(int node) const { return nodes[node].right; }
  // The last boundary node in order up to and including `node`, or -1.
  int LastBoundaryAtOrAbove(int node) const;

 private:
  int Count(int node) const { return node < 0 ? 0 : nodes[node].boundaries; }
  void Recount(int node);
  void RotateUp(int node);
  void AddToAncestors(int node, int delta);
  int LastBoundaryIn(int subtree) const;

  lvTessList<lvStatusNode> nodes;
  int root;
  uint32_t seed;
};
