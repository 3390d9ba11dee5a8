// NSExtendedAttributes: the BSD extended-attribute calls, over Linux's "user." namespace.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The system names its attributes like the platform ("hollbeck.hbsync.highResolutionModDate");
// Linux lets unprivileged processes keep only the "user." namespace, so every name is stored
// as "user." + name and listed without that prefix; attributes of other namespaces are not
// listed. Each call answers 0 or the errno of the failure: ENODATA (Linux's ENOATTR) for a
// missing attribute, ENOTSUP when the file system keeps no extended attributes. Names and
// paths are UTF-8 on disk. followSymbolicLinks false acts on a link itself (XATTR_NOFOLLOW).
namespace NS {

int getExtendedAttribute(const QString& path, const QString& name, bool followSymbolicLinks, QByteArray& value);
// Creates or replaces (position 0, no flags).
int setExtendedAttribute(const QString& path, const QString& name, bool followSymbolicLinks, const QByteArray& value);
int removeExtendedAttribute(const QString& path, const QString& name, bool followSymbolicLinks);
// The names in the order the file system gives them.
int listExtendedAttributes(const QString& path, bool followSymbolicLinks, QStringList& names);

}  // namespace NS
