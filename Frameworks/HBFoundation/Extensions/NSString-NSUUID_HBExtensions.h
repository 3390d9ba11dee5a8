// NSString(NSUUID_HBExtensions): whether a text is a UUID in one of the UUID text formats.
#pragma once

#include <QString>

#include <cstdint>

namespace HB {

// True when NSUUID's initWithUUIDStringFormat accepts the text in the format (0 to 3).
bool isUUIDStringWithFormat(const QString& string, int64_t format);

}  // namespace HB
