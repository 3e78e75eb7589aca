/*
 * Keeps a sequence of segments in a treap: in-order position gives the sequence, and pseudo-random
 * priorities keep the tree balanced on average. No node stores its absolute position; Find and
 * Visit derive it from the subtree totals on the way down. Editing rests on Split and Concat, so
 * an insertion is one Split and two Concats. Nodes are not modified once Make returns them, so
 * older trees stay valid while sharing them.
 */
#include "platform/avifile/segment_tree.h"

#include <atomic>

namespace kv::avi {

// A node's priority is at least that of its children; Merge and SplitNode both preserve this.
struct SegmentTree::Node {
  Segment segment;
  uint32_t priority;
  int64_t total;  // samples in this subtree
  size_t count;   // segments in this subtree
  NodePtr left, right;
};

// A xorshift step over one shared state. The seed must not be zero, since zero maps to itself. If
// another thread advances the state first, the exchange fails, reloads x and the step is computed
// again.
uint32_t SegmentTree::NextPriority() {
  static std::atomic<uint32_t> state{0x9E3779B9u};
  uint32_t x = state.load(std::memory_order_relaxed), next;
  do {
    next = x;
    next ^= next << 13;
    next ^= next >> 17;
    next ^= next << 5;
  } while (!state.compare_exchange_weak(x, next, std::memory_order_relaxed));
  return next;
}

int64_t SegmentTree::Total(const NodePtr& t) { return t ? t->total : 0; }

SegmentTree::NodePtr SegmentTree::Make(const Segment& s, uint32_t priority, NodePtr left, NodePtr right) {
  auto n = std::make_shared<Node>();
  n->segment = s;
  n->priority = priority;
  n->total = Total(left) + s.length + Total(right);
  n->count = (left ? left->count : 0) + 1 + (right ? right->count : 0);
  n->left = std::move(left);
  n->right = std::move(right);
  return n;
}

SegmentTree SegmentTree::Of(Segment segment) {
  // Refusing empty segments here keeps zero-length nodes out of the tree.
  if (segment.length <= 0) return SegmentTree();
  return SegmentTree(Make(segment, NextPriority(), nullptr, nullptr));
}

int64_t SegmentTree::Length() const { return Total(root_); }
size_t SegmentTree::Count() const { return root_ ? root_->count : 0; }

// Everything in a comes before everything in b. The root with the higher priority stays on top,
// and only nodes along the joined edges are rebuilt.
SegmentTree::NodePtr SegmentTree::Merge(const NodePtr& a, const NodePtr& b) {
  if (!a) return b;
  if (!b) return a;
  if (a->priority >= b->priority) return Make(a->segment, a->priority, a->left, Merge(a->right, b));
  return Make(b->segment, b->priority, Merge(a, b->left), b->right);
}

void SegmentTree::SplitNode(const NodePtr& t, int64_t at, NodePtr& left, NodePtr& right) {
  if (!t) {
    left = right = nullptr;
    return;
  }
  const int64_t before = Total(t->left);
  const int64_t length = t->segment.length;
  NodePtr mid;
  // A cut exactly on a segment's edge moves the node whole to one side, so neither half is ever
  // empty.
  if (at <= before) {
    SplitNode(t->left, at, left, mid);
    right = Make(t->segment, t->priority, mid, t->right);
  } else if (at >= before + length) {
    SplitNode(t->right, at - before - length, mid, right);
    left = Make(t->segment, t->priority, t->left, mid);
  } else {
    // The split falls inside this node's segment: it becomes two.
    const auto inside = static_cast<LONG>(at - before);
    // For a segment with start 100 and length 50 cut at 20, the head is start 100, length 20 and
    // the tail is start 120, length 30.
    Segment head = t->segment, tail = t->segment;
    head.length = inside;
    tail.start += inside;
    tail.length -= inside;
    left = Make(head, t->priority, t->left, nullptr);
    // The tail takes a fresh priority, so Merge must find its place relative to the right subtree.
    right = Merge(Make(tail, NextPriority(), nullptr, nullptr), t->right);
  }
}

void SegmentTree::Split(int64_t at, SegmentTree& left, SegmentTree& right) const {
  NodePtr l, r;
  SplitNode(root_, at, l, r);
  left = SegmentTree(std::move(l));
  right = SegmentTree(std::move(r));
}

SegmentTree SegmentTree::Concat(const SegmentTree& left, const SegmentTree& right) {
  return SegmentTree(Merge(left.root_, right.root_));
}

// The returned pointer refers into a node, so it lasts only while some tree still holds that node.
// A position outside the sequence gives null and leaves segmentStart unset.
const Segment* SegmentTree::Find(int64_t pos, int64_t& segmentStart) const {
  const Node* t = root_.get();
  int64_t base = 0;
  while (t) {
    const int64_t before = Total(t->left);
    if (pos < base + before) {
      t = t->left.get();
    } else if (pos < base + before + t->segment.length) {
      segmentStart = base + before;
      return &t->segment;
    } else {
      base += before + t->segment.length;
      t = t->right.get();
    }
  }
  return nullptr;
}

// An in-order walk; a false from f passes up through every level, so no later segment is visited.
bool SegmentTree::Visit(const NodePtr& t, int64_t base, const std::function<bool(const Segment&, int64_t)>& f) {
  if (!t) return true;
  if (!Visit(t->left, base, f)) return false;
  const int64_t start = base + Total(t->left);
  if (!f(t->segment, start)) return false;
  return Visit(t->right, start + t->segment.length, f);
}

void SegmentTree::ForEach(const std::function<bool(const Segment&, int64_t start)>& f) const { Visit(root_, 0, f); }

}  // namespace kv::avi
