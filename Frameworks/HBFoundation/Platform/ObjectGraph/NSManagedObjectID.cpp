// NSManagedObjectID: equality, hashing and the three URI forms.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"

#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QUrl>

#include <typeinfo>

HB_IMPLEMENT_CLASS(NSManagedObjectID, NSObject) {
  b.property("entity", &NSManagedObjectID::entity);
  b.property("temporaryID", &NSManagedObjectID::isTemporaryID);
  b.property("URIString", &NSManagedObjectID::URIString);
}

NSManagedObjectID::~NSManagedObjectID() = default;

namespace {

constexpr QStringView kScheme = u"x-coredata://";

// Characters kept as they are in the store and reference parts; others are percent-escaped.
bool isUnreserved(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'.' || c == u'_' || c == u'~';
}

QString escape(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

bool isHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Unreserved characters and well-formed %XX escapes of UTF-8 only; nullopt otherwise.
std::optional<QString> unescape(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (isUnreserved(text[i])) continue;
    if (text[i] == u'%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
      i += 2;
      continue;
    }
    return std::nullopt;
  }
  const QByteArray bytes = QByteArray::fromPercentEncoding(text.toLatin1());
  const QString decoded = QString::fromUtf8(bytes);
  if (decoded.toUtf8() != bytes) return std::nullopt;  // not UTF-8
  return decoded;
}

}  // namespace

QString objectgraph::objectURIString(const ObjectURI& uri) {
  QString text = kScheme.toString();
  if (uri.kind != NSManagedObjectID::KindTemporary) text += escape(uri.storeIdentifier);
  text += u'/' + uri.entityName + u'/';
  switch (uri.kind) {
    case NSManagedObjectID::KindPermanent:
      return text + u'p' + QString::number(uri.key);
    case NSManagedObjectID::KindTemporary:
      return text + u't' + uri.temporaryUUID.toString(QUuid::WithoutBraces).toUpper();
    case NSManagedObjectID::KindReference:
      return text + u'r' + escape(uri.reference);
  }
  return text;
}

std::optional<objectgraph::ObjectURI> objectgraph::parseObjectURI(const QString& text) {
  if (!text.startsWith(kScheme)) return std::nullopt;
  const QStringView rest = QStringView(text).mid(kScheme.size());
  const qsizetype storeEnd = rest.indexOf(u'/');
  if (storeEnd < 0) return std::nullopt;
  const qsizetype entityEnd = rest.indexOf(u'/', storeEnd + 1);
  if (entityEnd < 0) return std::nullopt;
  const QStringView store = rest.left(storeEnd);
  const QStringView entity = rest.mid(storeEnd + 1, entityEnd - storeEnd - 1);
  const QStringView last = rest.mid(entityEnd + 1);  // "p42", "t…", "r…"; no further '/'
  if (last.size() < 2 || last.contains(u'/')) return std::nullopt;
  ObjectURI uri;
  uri.entityName = entity.toString();
  if (!ModelFreezer::isIdentifier(uri.entityName)) return std::nullopt;
  const QChar kind = last[0];
  const QStringView value = last.mid(1);
  if (kind == u't') {
    if (!store.isEmpty()) return std::nullopt;
    const Ref<NSUUID> uuid = NSUUID::alloc()->initWithUUIDString(value.toString());
    if (!uuid) return std::nullopt;
    uri.kind = NSManagedObjectID::KindTemporary;
    uri.temporaryUUID = uuid->uuid();
    return uri;
  }
  const std::optional<QString> storeIdentifier = unescape(store);
  if (!storeIdentifier || storeIdentifier->isEmpty()) return std::nullopt;
  uri.storeIdentifier = *storeIdentifier;
  if (kind == u'p') {
    // Decimal digits only: no sign, no leading zero, no overflow.
    if (value[0] == u'0' || value.size() > 19) return std::nullopt;
    for (QChar c : value) {
      if (c < u'0' || c > u'9') return std::nullopt;
    }
    bool ok = false;
    uri.key = value.toLongLong(&ok);
    if (!ok || uri.key < 1) return std::nullopt;
    uri.kind = NSManagedObjectID::KindPermanent;
    return uri;
  }
  if (kind == u'r') {
    const std::optional<QString> reference = unescape(value);
    if (!reference || reference->isEmpty()) return std::nullopt;
    uri.kind = NSManagedObjectID::KindReference;
    uri.reference = *reference;
    return uri;
  }
  return std::nullopt;
}

// MARK: Factory

namespace {

Ref<NSManagedObjectID> makeID(const Ref<NSEntityDescription>& entity) {
  if (!entity) NSException::raise(NSInvalidArgumentException, u"an object ID needs an entity"_qs);
  return NSManagedObjectID::alloc();
}

}  // namespace

Ref<NSManagedObjectID> objectgraph::ObjectIDFactory::permanentID(const Ref<NSEntityDescription>& entity,
                                                                 const Id& store, const QString& storeIdentifier,
                                                                 int64_t key) {
  Ref<NSManagedObjectID> id = makeID(entity);
  id->entity_ = entity;
  id->rootEntity_ = entity->rootEntity();
  id->store_ = store;
  id->storeIdentifier_ = storeIdentifier;
  id->kind_ = NSManagedObjectID::KindPermanent;
  id->key_ = key;
  return id;
}

Ref<NSManagedObjectID> objectgraph::ObjectIDFactory::temporaryID(const Ref<NSEntityDescription>& entity,
                                                                 const Id& store) {
  return temporaryIDWithUUID(entity, store, QUuid::createUuid());
}

Ref<NSManagedObjectID> objectgraph::ObjectIDFactory::temporaryIDWithUUID(const Ref<NSEntityDescription>& entity,
                                                                         const Id& store, const QUuid& uuid) {
  Ref<NSManagedObjectID> id = makeID(entity);
  id->entity_ = entity;
  id->rootEntity_ = entity->rootEntity();
  id->store_ = store;
  id->kind_ = NSManagedObjectID::KindTemporary;
  id->temporaryUUID_ = uuid;
  return id;
}

Ref<NSManagedObjectID> objectgraph::ObjectIDFactory::referenceID(const Ref<NSEntityDescription>& entity,
                                                                 const Id& store, const QString& storeIdentifier,
                                                                 const Id& reference) {
  if (!reference) NSException::raise(NSInvalidArgumentException, u"a reference object ID needs a reference"_qs);
  Ref<NSManagedObjectID> id = makeID(entity);
  id->entity_ = entity;
  id->rootEntity_ = entity->rootEntity();
  id->store_ = store;
  id->storeIdentifier_ = storeIdentifier;
  id->kind_ = NSManagedObjectID::KindReference;
  id->reference_ = reference->copy();
  return id;
}

Ref<NSManagedObjectID> objectgraph::ObjectIDFactory::temporaryIDAssignedToStore(const Ref<NSManagedObjectID>& id,
                                                                                const Id& store) {
  HBAssert(id && id->isTemporaryID(), "only temporary IDs are assigned to a store");
  return temporaryIDWithUUID(id->entity_, store, id->temporaryUUID_);
}

// MARK: NSManagedObjectID

QString NSManagedObjectID::URIString() const {
  objectgraph::ObjectURI uri;
  uri.kind = kind_;
  uri.storeIdentifier = storeIdentifier_;
  uri.entityName = entity_->name();
  uri.key = key_;
  uri.temporaryUUID = temporaryUUID_;
  uri.reference = kind_ == KindReference ? NS::description(reference_) : QString();
  return objectgraph::objectURIString(uri);
}

Ref<NSURL> NSManagedObjectID::URIRepresentation() const { return NSURL::URLWithString(URIString()); }

bool NSManagedObjectID::isEqual(const NSObject* other) const {
  if (other == this) return true;
  if (!other) return false;
  // The identity map compares IDs on every lookup: the exact class is checked first, so the
  // common case skips the costlier dynamic_cast.
  const auto* id = typeid(*other) == typeid(NSManagedObjectID) ? static_cast<const NSManagedObjectID*>(other)
                                                                : dynamic_cast<const NSManagedObjectID*>(other);
  if (!id || id->kind_ != kind_) return false;
  switch (kind_) {
    case KindTemporary:
      return temporaryUUID_ == id->temporaryUUID_;
    case KindPermanent:
      return key_ == id->key_ && store_ == id->store_ && rootEntity_ == id->rootEntity_;
    case KindReference:
      return store_ == id->store_ && rootEntity_ == id->rootEntity_ && NS::isEqual(reference_, id->reference_);
  }
  return false;
}

uint64_t NSManagedObjectID::hash() const {
  if (kind_ == KindTemporary) return qHash(temporaryUUID_, 0);
  uint64_t hash = 17;
  hash = hash * 37 + (uint64_t(reinterpret_cast<uintptr_t>(store_.get())) >> 4);
  hash = hash * 37 + (uint64_t(reinterpret_cast<uintptr_t>(rootEntity_)) >> 4);
  hash = hash * 37 + (kind_ == KindPermanent ? uint64_t(key_) : NS::hash(reference_));
  return hash;
}

QString NSManagedObjectID::description() const { return u'<' + URIString() + u'>'; }
