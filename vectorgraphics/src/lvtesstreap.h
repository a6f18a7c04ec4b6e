// The balancing core shared by the sweep's ordered indexes: a treap over
// nodes held in one array, node n belonging to the owner's item n.
//
// How to use (as lvStatusTree and lvCrossingStatus do):
//   1. Derive `class X : public lvTreap<Node, X>`, with Node holding the
//      fields left, right, parent (node numbers, -1 for none), priority and
//      whatever X keeps per subtree; X provides `bool Recount(int node)`,
//      which recomputes that from the node and its children and tells
//      whether it changed (when not, no ancestor changes either).
//   2. Grow(count) before item count - 1 is inserted.
//   3. Attach(node, at, asLeft) hangs a fresh node below `at` (-1: the tree
//      was empty) at a free child place; Detach(node) takes a node out.
//
// Priorities come from a fixed pseudo-random sequence, so the shape is the
// same on every run; the searches built on top depend on the order alone.
#pragma once

#include <stdint.h>

#include "lvmemory.h"
#include "lvtesssweep.h"

template <class Node, class Owner>
class lvTreap : public lvHeapObject {
 public:
  lvTreap() : root(-1), seed(kSeed) {}

  void Reset(int keep) {
    nodes.Release(keep);
    root = -1;
    seed = kSeed;
  }
  // False when the node storage could not grow to `count`.
  bool Grow(int count) {
    Node blank = Node();
    blank.left = blank.right = blank.parent = -1;
    while (nodes.Size() < count) {
      if (!nodes.Append(blank))
        return false;
    }
    return true;
  }
  int Root() const { return root; }
  int Left(int node) const { return nodes[node].left; }
  int Right(int node) const { return nodes[node].right; }

 protected:
  // The node must have been set up by the owner apart from its links.
  void Attach(int node, int at, bool asLeft) {
    seed ^= seed << 13;  // xorshift
    seed ^= seed >> 17;
    seed ^= seed << 5;
    Node& n = nodes[node];
    n.left = n.right = -1;
    n.parent = at;
    n.priority = seed;
    if (at < 0)
      root = node;
    else if (asLeft)
      nodes[at].left = node;
    else
      nodes[at].right = node;
    Owner* owner = static_cast<Owner*>(this);
    owner->Recount(node);
    RecountAncestors(node);
    while (n.parent >= 0 && nodes[n.parent].priority < n.priority)
      RotateUp(node);
  }

  void Detach(int node) {
    // Rotate the node down to a leaf, then cut it off.
    for (;;) {
      const Node& n = nodes[node];
      if (n.left < 0 && n.right < 0)
        break;
      int child = n.left;
      if (child < 0 || (n.right >= 0 && nodes[n.right].priority > nodes[n.left].priority))
        child = n.right;
      RotateUp(child);
    }
    Node& n = nodes[node];
    const int parent = n.parent;
    if (parent < 0)
      root = -1;
    else if (nodes[parent].left == node)
      nodes[parent].left = -1;
    else
      nodes[parent].right = -1;
    n.parent = -1;
    if (parent >= 0) {
      if (static_cast<Owner*>(this)->Recount(parent))
        RecountAncestors(parent);
    }
  }

  lvTessList<Node> nodes;
  int root;

 private:
  static const uint32_t kSeed = 0x9E3779B9u;

  void RecountAncestors(int node) {
    Owner* owner = static_cast<Owner*>(this);
    for (int a = nodes[node].parent; a >= 0 && owner->Recount(a); a = nodes[a].parent) {
    }
  }

  // The node takes its parent's place; the parent becomes its child.
  void RotateUp(int node) {
    Node& n = nodes[node];
    const int parent = n.parent;
    Node& p = nodes[parent];
    const int grand = p.parent;
    if (p.left == node) {
      p.left = n.right;
      if (n.right >= 0)
        nodes[n.right].parent = parent;
      n.right = parent;
    } else {
      p.right = n.left;
      if (n.left >= 0)
        nodes[n.left].parent = parent;
      n.left = parent;
    }
    p.parent = node;
    n.parent = grand;
    if (grand < 0)
      root = node;
    else if (nodes[grand].left == parent)
      nodes[grand].left = node;
    else
      nodes[grand].right = node;
    Owner* owner = static_cast<Owner*>(this);
    owner->Recount(parent);
    owner->Recount(node);
  }

  uint32_t seed;
};
