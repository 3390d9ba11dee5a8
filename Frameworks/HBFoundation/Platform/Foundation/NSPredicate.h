// NSPredicate: the root of predicate trees, parsing of format strings and the shared
// TRUE, FALSE and block predicates' factories.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <functional>
#include <utility>

class NSArray;
class NSDictionary;

// Immutable; any thread may evaluate a shared instance; copy answers the receiver. Trees
// are made from the platform's format-string grammar (predicateWithFormat) or by the
// subclasses' factories, and written back by predicateFormat, which parses to an equal tree.
// Subclasses override evaluateWithObjectSubstitutionVariables (the one primitive),
// predicateFormat, isEqual/hash and predicateWithSubstitutionVariables.
//
// Where the documented grammar leaves a choice, this one: NONE x is NOT (ANY x) and is
// written so; "%%" outside quotes is the string value "%"; a quoted "%@" is text; CAST of a
// constant to NSDate, NSNumber or NSString converts while parsing; keywords are reserved as
// the first key of a path (write "#size"), any word after a dot is a key; indexing with
// [...] is not supported. Writing a tree that came from an array given as %@ writes the
// array as {…}, which parses back as an aggregate: equal in value, not the same tree.
class NSPredicate : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSPredicate, NSObject)
public:
  using Block = std::function<bool(const Id& object, const Ref<NSDictionary>& bindings)>;

  // Parses the format; %@ %K %d %i %u %ld %lu %f … take the arguments in order. Text that
  // does not parse raises NSInvalidArgumentException ("Unable to parse the format string
  // \"…\" at position N: …"); callers taking user or resource text catch it.
  template <class... A>
  static Ref<NSPredicate> predicateWithFormat(const QString& format, A&&... arguments) {
    return predicateWithFormatArguments(format, NSFormatArguments::pack(std::forward<A>(arguments)...));
  }
  static Ref<NSPredicate> predicateWithFormatArguments(const QString& format, const NSFormatArguments& arguments);
  // %@ takes the array's elements in order; %K a string element.
  static Ref<NSPredicate> predicateWithFormatArgumentArray(const QString& format, const Ref<NSArray>& arguments);
  // The shared TRUEPREDICATE or FALSEPREDICATE.
  static Ref<NSPredicate> predicateWithValue(bool value);
  // Evaluated by calling the block; written "BLOCKPREDICATE(0x…)", which does not parse.
  static Ref<NSPredicate> predicateWithBlock(Block block);

  // Calls evaluateWithObjectSubstitutionVariables without bindings. Compound predicates and
  // subqueries call that primitive directly, so a subclass overrides the primitive; an
  // override of this one alone is reached only by callers holding the subclass itself.
  virtual bool evaluateWithObject(const Id& object);
  // `bindings` gives the values of $variables (may be nil; a variable without a value
  // raises NSInvalidArgumentException).
  virtual bool evaluateWithObjectSubstitutionVariables(const Id& object, const Ref<NSDictionary>& bindings);
  // The canonical format text; parsing it gives an equal predicate.
  virtual QString predicateFormat() const;
  // A copy with the $variables replaced by the values in `variables` (constants); a variable
  // without a value raises NSInvalidArgumentException. The receiver when nothing changes.
  virtual Ref<NSPredicate> predicateWithSubstitutionVariables(const Ref<NSDictionary>& variables) const;
  // Same, but variables without a value stay (the platform's allowing-missing form).
  virtual Ref<NSPredicate> predicateBySubstitutingVariablesIfPresent(const Ref<NSDictionary>& variables) const;

  QString description() const override { return predicateFormat(); }

  // MARK: NSPredicate(HBExtensions)
  // Defined in HBFoundation/Extensions/NSPredicate-HBExtensions.cpp. The custom format is the
  // format language with typed values written inline as {ClassName:text} (an instance made
  // from the text) or {ClassName} (the class itself).
  // The format text as predicateFormat writes it.
  QString customPredicateFormat() const;
  // The literal occurrences of "%@" plus those of "%K".
  static uint64_t numberOfParameterMarkersInString(const QString& format);
  // Rewrites each placeholder of `format` to "%@" and answers the values for it and for each
  // "%@" or "%K" (taken from `arguments` in order), in the order they stand; nil when there are
  // none. A placeholder naming no class or protocol, a class that cannot be made from text or
  // text it refuses, and a marker without an argument raise NSInvalidArgumentException.
  static Ref<NSArray> valuesFromCustomFormatStringGivenArguments(QString& format, const Ref<NSArray>& arguments);
  // The predicate of the rewritten format and its values; text that does not parse raises
  // NSInvalidArgumentException as predicateWithFormat does.
  static Ref<NSPredicate> predicateWithCustomFormatArgumentArray(const QString& format, const Ref<NSArray>& arguments);
  Id copyWithZone(void*) const override { return Id(const_cast<NSPredicate*>(this)); }

protected:
  NSPredicate() = default;
};

namespace HB::detail {
// The deepest nesting of parentheses, braces, function calls and NOTs a format may have:
// deeper text raises instead of exhausting the stack.
inline constexpr int kPredicateMaximumNesting = 200;
}  // namespace HB::detail
