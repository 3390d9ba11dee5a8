// HBIntervalTreeNode: node set-up, release of the parent links, in-order objects and Graphviz output.
#include "HBFoundation/TimeScale/HBIntervalTreeNode.h"

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>
#include <cstdint>
#include <limits>

HB_IMPLEMENT_CLASS(HBIntervalTreeNode, NSObject) {
  b.property("object", &HBIntervalTreeNode::object, &HBIntervalTreeNode::setObject);
  b.property("lowValue", &HBIntervalTreeNode::lowValue);
  b.property("highValue", &HBIntervalTreeNode::highValue);
  b.property("maxHigh", &HBIntervalTreeNode::maxHigh);
  b.property("isRed", &HBIntervalTreeNode::isRed);
}

Ref<HBIntervalTreeNode> HBIntervalTreeNode::initWithObjectLowValueHighValue(const Id& object, double low,
                                                                            double high) {
  if (!super::init()) return nullptr;
  object_ = object;
  lowValue_ = low;
  highValue_ = high;
  maxHigh_ = high;
  return this;
}

void HBIntervalTreeNode::dealloc() {
  // The children outlive this call (they are released after it); a child still linked here
  // must not keep pointing at freed memory, e.g. a node a caller holds after its tree went.
  for (HBIntervalTreeNode* child : {leftNode_.get(), rightNode_.get()}) {
    if (child && child->parentNode_ == this) child->parentNode_ = nullptr;
  }
  super::dealloc();
}

void HBIntervalTreeNode::addObjectsInSubtreeToObjectsWithNilNode(const Ref<NSMutableArray>& objects,
                                                                 const Ref<HBIntervalTreeNode>& nilNode) const {
  if (leftNode_ && leftNode_ != nilNode) leftNode_->addObjectsInSubtreeToObjectsWithNilNode(objects, nilNode);
  if (object_) objects->addObject(object_);
  if (rightNode_ && rightNode_ != nilNode) rightNode_->addObjectsInSubtreeToObjectsWithNilNode(objects, nilNode);
}

namespace {

// The key as Graphviz names the node: truncated toward zero. The sentinels' ±largest double
// and infinities do not fit an integer (converting them is undefined), so they saturate.
long long truncatedValue(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(value);
}

}  // namespace

QString HBIntervalTreeNode::dotRepresentation() const {
  if (!object_) return QString();
  const long long name = truncatedValue(lowValue_);
  QString text = NS::stringWithFormat(u"%lld [shape=box, label=\"%lld - %lld\", fontsize=12, color=\"%s\"];\n"_qs,
                                      name, name, truncatedValue(highValue_),
                                      isRed_ ? "0.000 1.000 1.000" : "0.000 0.000 0.000");
  const double parentKey = parentNode_ ? parentNode_->lowValue_ : std::numeric_limits<double>::quiet_NaN();
  // Leaves point to the leaf sentinel, which has no object: neither statements nor an edge.
  for (const Ref<HBIntervalTreeNode>& child : {leftNode_, rightNode_}) {
    if (!child || !child->object_) continue;
    text += child->dotRepresentation();
    if (child->lowValue_ != lowValue_ && child->lowValue_ != parentKey) {
      text += NS::stringWithFormat(u"%lld -> %lld;\n"_qs, name, truncatedValue(child->lowValue_));
    }
  }
  return text;
}
