// NSFormatter(HBExtensions), NSFormatter(HBEnumFormatter): parsing with an error object, the
// reference-value hook and the unlocalised names that only enumeration formatters know.
#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

// MARK: NSFormatter(HBExtensions)

bool NSFormatter::getObjectValueForStringError(Id* value, const QString& string, Ref<NSError>* error) {
  QString description;
  if (getObjectValueForStringErrorDescription(value, string, error ? &description : nullptr)) return true;
  if (!error) return false;
  const Ref<HBErrorComponents> components = HBErrorComponents::alloc()->initWithDomainCodeOrigin(
      NSCocoaErrorDomain, 2048, NS::stringWithFormat(u"%@:%d"_qs, QString::fromUtf8(__FILE__), __LINE__));
  const Ref<NSBundle> foundation = NSBundle::bundleWithIdentifier(u"hollbeck.HBFoundation"_qs);
  if (foundation) components->setLocalizer(foundation->localizer());
  // The formatter's description is already a text, not a key: it is stored as it is.
  components->userInfo()->setObjectForKey(Id(description.isNull() ? u""_qs : description),
                                          Id(NSLocalizedDescriptionKey.string()));
  components->setLocalizedRecoverySuggestion(u"error.formatting.recovery"_qs);
  *error = components->error();
  return false;
}

void NSFormatter::setReferenceObjectValue(const Id&) {}

// MARK: NSFormatter(HBEnumFormatter)

QString NSFormatter::hb_unlocalizedNameForValue(const Id&) { return QString(); }
