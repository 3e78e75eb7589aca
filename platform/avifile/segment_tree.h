// The segments of an editable stream as a persistent balanced tree: every edit makes new nodes
// only along the paths it changes and shares the rest, so cut, copy, paste and clone cost
// O(log segments) whatever the stream's length (internal).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/avifile/avifile.h"

namespace kv::avi {

// One stream that segments read from, held (AddRef) while any segment refers to it.
class SegmentSource {
 public:
  explicit SegmentSource(PAVISTREAM stream) : stream_(stream) { stream_->AddRef(); }
  ~SegmentSource() { stream_->Release(); }
  SegmentSource(const SegmentSource&) = delete;
  SegmentSource& operator=(const SegmentSource&) = delete;
  PAVISTREAM Stream() const { return stream_; }

 private:
  PAVISTREAM stream_;
};

struct Segment {
  std::shared_ptr<SegmentSource> source;
  LONG start;   // in the source's positions
  LONG length;  // samples
};

class SegmentTree {
 public:
  SegmentTree() = default;
  static SegmentTree Of(Segment segment);

  int64_t Length() const;
  size_t Count() const;
  // The first `at` samples and the rest.
  void Split(int64_t at, SegmentTree& left, SegmentTree& right) const;
  static SegmentTree Concat(const SegmentTree& left, const SegmentTree& right);
  // The segment that holds position pos (0 <= pos < Length()) and where that segment starts.
  const Segment* Find(int64_t pos, int64_t& segmentStart) const;
  // Visits the segments in order with their start positions; stops when f returns false.
  void ForEach(const std::function<bool(const Segment&, int64_t start)>& f) const;

 private:
  struct Node;
  using NodePtr = std::shared_ptr<const Node>;
  explicit SegmentTree(NodePtr root) : root_(std::move(root)) {}
  static NodePtr Make(const Segment& s, uint32_t priority, NodePtr left, NodePtr right);
  static NodePtr Merge(const NodePtr& a, const NodePtr& b);
  static void SplitNode(const NodePtr& t, int64_t at, NodePtr& left, NodePtr& right);
  static bool Visit(const NodePtr& t, int64_t base, const std::function<bool(const Segment&, int64_t)>& f);
  static int64_t Total(const NodePtr& t);
  static uint32_t NextPriority();

  NodePtr root_;
};

}  // namespace kv::avi
