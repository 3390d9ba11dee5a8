// NSExtendedAttributes: getxattr and its siblings with the "user." prefix added and removed.
#include "HBFoundation/Platform/Foundation/NSExtendedAttributes.h"

#include <QFile>

#include <cerrno>
#include <sys/xattr.h>

namespace {

constexpr char kUserNamespace[] = "user.";
constexpr qsizetype kUserNamespaceLength = sizeof kUserNamespace - 1;

QByteArray storedName(const QString& name) { return kUserNamespace + name.toUtf8(); }

// A name holding NUL would be cut short by the C interface and reach another attribute.
bool isUsableName(const QString& name) { return !name.isEmpty() && !name.contains(QChar(u'\0')); }

}  // namespace

namespace NS {

int getExtendedAttribute(const QString& path, const QString& name, bool followSymbolicLinks, QByteArray& value) {
  if (!isUsableName(name)) return EINVAL;
  const QByteArray file = QFile::encodeName(path);
  const QByteArray key = storedName(name);
  auto get = followSymbolicLinks ? ::getxattr : ::lgetxattr;
  // The value may grow between asking its size and reading it; ERANGE then asks again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = get(file.constData(), key.constData(), nullptr, 0);
    if (size < 0) return errno;
    value.resize(size);
    if (size == 0) return 0;
    const ssize_t read = get(file.constData(), key.constData(), value.data(), size_t(size));
    if (read >= 0) {
      value.resize(read);
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
  return ERANGE;
}

int setExtendedAttribute(const QString& path, const QString& name, bool followSymbolicLinks, const QByteArray& value) {
  if (!isUsableName(name)) return EINVAL;
  const QByteArray file = QFile::encodeName(path);
  const QByteArray key = storedName(name);
  auto set = followSymbolicLinks ? ::setxattr : ::lsetxattr;
  if (set(file.constData(), key.constData(), value.constData(), size_t(value.size()), 0) != 0) return errno;
  return 0;
}

int removeExtendedAttribute(const QString& path, const QString& name, bool followSymbolicLinks) {
  if (!isUsableName(name)) return EINVAL;
  const QByteArray file = QFile::encodeName(path);
  const QByteArray key = storedName(name);
  auto remove = followSymbolicLinks ? ::removexattr : ::lremovexattr;
  if (remove(file.constData(), key.constData()) != 0) return errno;
  return 0;
}

int listExtendedAttributes(const QString& path, bool followSymbolicLinks, QStringList& names) {
  names.clear();
  const QByteArray file = QFile::encodeName(path);
  auto list = followSymbolicLinks ? ::listxattr : ::llistxattr;
  QByteArray buffer;
  for (int attempt = 0;; ++attempt) {
    const ssize_t size = list(file.constData(), nullptr, 0);
    if (size < 0) return errno;
    if (size == 0) return 0;
    buffer.resize(size);
    const ssize_t read = list(file.constData(), buffer.data(), size_t(size));
    if (read >= 0) {
      buffer.resize(read);
      break;
    }
    if (errno != ERANGE || attempt == 7) return errno;
  }
  // NUL-separated names; only the user namespace is ours.
  for (const QByteArray& stored : buffer.split('\0')) {
    if (stored.size() > kUserNamespaceLength && stored.startsWith(kUserNamespace)) {
      names.append(QString::fromUtf8(stored.mid(kUserNamespaceLength)));
    }
  }
  return 0;
}

}  // namespace NS
