// HBXMLCoding-Internal: helpers shared by the collection categories' XML coding.
#pragma once

#include "HBFoundation/Platform/Foundation/NSXMLElement.h"

#include <vector>

class HBXMLCoder;

namespace HB::detail {

// The element children only: texts and comments between them carry nothing.
std::vector<Ref<NSXMLElement>> childElements(const Ref<NSXMLElement>& element);

// The element of a collection member; a member that takes no part in XML coding raises
// NSInvalidArgumentException, since writing it would lose it silently.
Ref<NSXMLElement> requiredXMLElement(const Id& object, const QString& name, const Ref<HBXMLCoder>& coder);

// A member made from a child: by `cls` when given, else decoded by the coder by name.
Id objectFromXMLElement(NSClass* cls, const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                        Ref<NSError>* error);

// An error of HBErrorDomain with code 32 (invalid XML element).
Ref<NSError> invalidXMLElementError(const QString& format, const Id& element);

}  // namespace HB::detail
