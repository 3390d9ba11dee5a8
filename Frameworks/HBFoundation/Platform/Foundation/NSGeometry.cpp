// NSGeometry: the texts of the geometry structs.
#include "HBFoundation/Platform/Foundation/NSGeometry.h"

namespace {

// %.17g, as the platform prints a CGFloat: short for round values, exact for the rest.
QString number(CGFloat value) { return QString::number(value, 'g', 17); }

QString pair(CGFloat a, CGFloat b) { return u'{' + number(a) + u", "_qs + number(b) + u'}'; }

}  // namespace

QString NSStringFromRange(NSRange range) {
  return u'{' + QString::number(range.location) + u", "_qs + QString::number(range.length) + u'}';
}

QString NSStringFromPoint(NSPoint point) { return pair(point.x, point.y); }

QString NSStringFromSize(NSSize size) { return pair(size.width, size.height); }

QString NSStringFromRect(NSRect rect) {
  return u'{' + NSStringFromPoint(rect.origin) + u", "_qs + NSStringFromSize(rect.size) + u'}';
}
