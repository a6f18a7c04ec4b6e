// Treap over pass 2's sweep line (see lvtessstatustree.h).
#include "lvtessstatustree.h"

void lvStatusTree::Reset(int keep) {
  nodes.Release(keep);
  root = -1;
  seed = 0x9E3779B9u;
}

bool lvStatusTree::Grow(int slots) {
  const lvStatusNode blank = {-1, -1, -1, 0, 0, false};
  while (nodes.Size() < slots) {
    if (!nodes.Append(blank))
      return false;
  }
  return true;
}

void lvStatusTree::Recount(int node) {
  lvStatusNode& n = nodes[node];
  n.boundaries = (n.boundary ? 1 : 0) + Count(n.left) + Count(n.right);
}

void lvStatusTree::AddToAncestors(int node, int delta) {
  for (int a = nodes[node].parent; a >= 0; a = nodes[a].parent)
    nodes[a].boundaries += delta;
}

// The node takes its parent's place; the parent becomes its child.
void lvStatusTree::RotateUp(int node) {
  lvStatusNode& n = nodes[node];
  const int parent = n.parent;
  lvStatusNode& p = nodes[parent];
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
  Recount(parent);
  Recount(node);
}

void lvStatusTree::InsertAfter(int node, int after, bool boundary) {
  // Xorshift: a fixed sequence of priorities.
  seed ^= seed << 13;
  seed ^= seed >> 17;
  seed ^= seed << 5;
  lvStatusNode& n = nodes[node];
  n.left = n.right = n.parent = -1;
  n.priority = seed;
  n.boundary = boundary;
  n.boundaries = boundary ? 1 : 0;
  // The in-order successor of `after` (or the first node) gets the new node
  // as its left child; with no successor below, `after`'s right child.
  int at;
  bool asLeft;
  if (after < 0 || nodes[after].right >= 0) {
    at = after < 0 ? root : nodes[after].right;
    if (at < 0) {
      root = node;
      return;
    }
    while (nodes[at].left >= 0)
      at = nodes[at].left;
    asLeft = true;
  } else {
    at = after;
    asLeft = false;
  }
  n.parent = at;
  if (asLeft)
    nodes[at].left = node;
  else
    nodes[at].right = node;
  if (boundary)
    AddToAncestors(node, 1);
  while (n.parent >= 0 && nodes[n.parent].priority < n.priority)
    RotateUp(node);
}

void lvStatusTree::Remove(int node) {
  // Rotate the node down to a leaf, then cut it off.
  for (;;) {
    const lvStatusNode& n = nodes[node];
    if (n.left < 0 && n.right < 0)
      break;
    int child = n.left;
    if (child < 0 || (n.right >= 0 && nodes[n.right].priority > nodes[n.left].priority))
      child = n.right;
    RotateUp(child);
  }
  lvStatusNode& n = nodes[node];
  if (n.boundary)
    AddToAncestors(node, -1);
  if (n.parent < 0)
    root = -1;
  else if (nodes[n.parent].left == node)
    nodes[n.parent].left = -1;
  else
    nodes[n.parent].right = -1;
  n.parent = -1;
  n.boundaries = 0;
  n.boundary = false;
}

// The last boundary of a subtree in order, or -1.
int lvStatusTree::LastBoundaryIn(int subtree) const {
  int at = subtree;
  while (at >= 0 && nodes[at].boundaries > 0) {
    const lvStatusNode& n = nodes[at];
    if (Count(n.right) > 0)
      at = n.right;
    else if (n.boundary)
      return at;
    else
      at = n.left;
  }
  return -1;
}

int lvStatusTree::LastBoundaryAtOrAbove(int node) const {
  if (nodes[node].boundary)
    return node;
  int found = LastBoundaryIn(nodes[node].left);
  if (found >= 0)
    return found;
  // Up the tree: each ancestor reached from its right holds earlier nodes.
  for (int child = node, a = nodes[node].parent; a >= 0; child = a, a = nodes[a].parent) {
    if (nodes[a].right != child)
      continue;
    if (nodes[a].boundary)
      return a;
    found = LastBoundaryIn(nodes[a].left);
    if (found >= 0)
      return found;
  }
  return -1;
}
