// Pass 2's ordered sweep line (see lvtessstatustree.h).
#include "lvtessstatustree.h"

bool lvStatusTree::Recount(int node) {
  lvStatusNode& n = nodes[node];
  const int boundaries = (n.boundary ? 1 : 0) + Count(n.left) + Count(n.right);
  const bool changed = boundaries != n.boundaries;
  n.boundaries = boundaries;
  return changed;
}

void lvStatusTree::InsertAfter(int node, int after, bool boundary) {
  nodes[node].boundary = boundary;
  // The new node goes right below `after`: as its right child when it has
  // none, else as the left child of the first node of its right subtree.
  if (after >= 0 && nodes[after].right < 0) {
    Attach(node, after, false);
    return;
  }
  int at = after < 0 ? root : nodes[after].right;
  while (at >= 0 && nodes[at].left >= 0)
    at = nodes[at].left;
  Attach(node, at, true);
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
  // Up the tree: each ancestor reached from its right comes earlier.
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
