// UTType: the registry of type declarations, filled from a table of public types and the
// main bundle's declarations, searched by identifier and by tag.
#include "HBFoundation/Platform/Foundation/UTType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <sys/stat.h>
#include <vector>

namespace {

// Space-separated lists: parents, extensions, MIME types.
struct PublicType {
  const char* identifier;
  const char* description;
  const char* parents;
  const char* extensions;
  const char* mimeTypes;
};

constexpr PublicType kPublicTypes[] = {
    {"public.item", "item", "", "", ""},
    {"public.content", "content", "", "", ""},
    {"public.composite-content", "composite content", "public.content", "", ""},
    {"public.data", "data", "public.item", "", "application/octet-stream"},
    {"public.directory", "directory", "public.item", "", ""},
    {"public.folder", "folder", "public.directory", "", ""},
    {"public.volume", "volume", "public.folder", "", ""},
    {"com.apple.package", "package", "public.directory", "", ""},
    {"com.apple.bundle", "bundle", "public.directory", "", ""},
    {"public.symlink", "symbolic link", "public.item", "", ""},
    {"public.executable", "executable", "public.item", "", ""},
    {"public.url", "URL", "public.data", "", ""},
    {"public.file-url", "file URL", "public.url", "", ""},
    {"public.text", "text", "public.data public.content", "", ""},
    {"public.plain-text", "plain text", "public.text", "txt text", "text/plain"},
    {"public.utf8-plain-text", "Unicode text", "public.plain-text", "", "text/plain;charset=utf-8"},
    {"public.source-code", "source code", "public.plain-text", "", ""},
    {"public.c-source", "C source", "public.source-code", "c", "text/x-c"},
    {"public.c-header", "C header", "public.source-code", "h", "text/x-chdr"},
    {"public.c-plus-plus-source", "C++ source", "public.source-code", "cpp cp c++ cc cxx", "text/x-c++src"},
    {"public.script", "script", "public.source-code", "", ""},
    {"public.shell-script", "shell script", "public.script", "sh command", "application/x-sh"},
    {"public.python-script", "Python script", "public.script", "py", "text/x-python-script"},
    {"com.netscape.javascript-source", "JavaScript", "public.source-code", "js", "text/javascript"},
    {"public.css", "CSS", "public.text", "css", "text/css"},
    {"public.rtf", "rich text", "public.text", "rtf", "text/rtf application/rtf"},
    {"public.html", "HTML", "public.text", "html htm", "text/html"},
    {"public.xml", "XML", "public.text", "xml", "application/xml text/xml"},
    {"public.json", "JSON", "public.text", "json", "application/json"},
    {"public.yaml", "YAML", "public.text", "yaml yml", "application/x-yaml"},
    {"public.delimited-values-text", "delimited text", "public.text", "", ""},
    {"public.comma-separated-values-text", "comma-separated values", "public.delimited-values-text", "csv",
     "text/csv text/comma-separated-values"},
    {"public.tab-separated-values-text", "tab-separated values", "public.delimited-values-text", "tsv tab",
     "text/tab-separated-values"},
    {"public.vcard", "vCard", "public.text", "vcf vcard", "text/vcard text/directory text/x-vcard"},
    {"com.apple.ical.ics", "iCalendar", "public.text", "ics", "text/calendar"},
    {"public.email-message", "e-mail message", "public.data", "eml", "message/rfc822"},
    {"com.apple.property-list", "property list", "public.data", "plist", "application/x-plist"},
    {"public.log", "log", "public.plain-text", "log", ""},
    {"public.image", "image", "public.data public.content", "", ""},
    {"public.jpeg", "JPEG image", "public.image", "jpeg jpg jpe", "image/jpeg"},
    {"public.png", "PNG image", "public.image", "png", "image/png"},
    {"public.tiff", "TIFF image", "public.image", "tiff tif", "image/tiff"},
    {"com.compuserve.gif", "GIF image", "public.image", "gif", "image/gif"},
    {"com.microsoft.bmp", "BMP image", "public.image", "bmp", "image/bmp"},
    {"public.heic", "HEIC image", "public.image", "heic", "image/heic"},
    {"public.svg-image", "SVG image", "public.image public.xml", "svg svgz", "image/svg+xml"},
    {"com.microsoft.ico", "icon", "public.image", "ico", "image/vnd.microsoft.icon"},
    {"public.audiovisual-content", "audio-visual content", "public.data public.content", "", ""},
    {"public.movie", "movie", "public.audiovisual-content", "", ""},
    {"public.video", "video", "public.movie", "", ""},
    {"public.mpeg-4", "MPEG-4 movie", "public.movie", "mp4 mpg4", "video/mp4"},
    {"com.apple.quicktime-movie", "QuickTime movie", "public.movie", "mov qt", "video/quicktime"},
    {"public.avi", "AVI movie", "public.movie", "avi", "video/avi video/x-msvideo"},
    {"public.audio", "audio", "public.audiovisual-content", "", ""},
    {"public.mp3", "MP3 audio", "public.audio", "mp3", "audio/mpeg"},
    {"com.microsoft.waveform-audio", "WAVE audio", "public.audio", "wav wave", "audio/wav audio/x-wav"},
    {"com.adobe.pdf", "PDF document", "public.data public.composite-content", "pdf", "application/pdf"},
    {"com.adobe.postscript", "PostScript document", "public.data", "ps", "application/postscript"},
    {"public.archive", "archive", "public.data", "", ""},
    {"com.pkware.zip-archive", "zip archive", "public.data public.archive", "zip", "application/zip"},
    {"public.zip-archive", "zip archive", "com.pkware.zip-archive", "", ""},
    {"public.tar-archive", "tar archive", "public.data public.archive", "tar", "application/x-tar"},
    {"org.gnu.gnu-zip-archive", "gzip archive", "public.data public.archive", "gz gzip", "application/x-gzip application/gzip"},
    {"public.bzip2-archive", "bzip2 archive", "public.data public.archive", "bz2 bzip2", "application/x-bzip2"},
    {"org.7-zip.7-zip-archive", "7-Zip archive", "public.data public.archive", "7z", "application/x-7z-compressed"},
    {"com.apple.rtfd", "rich text with attachments", "com.apple.package public.composite-content", "rtfd", ""},
    {"com.microsoft.word.doc", "Word document", "public.data public.composite-content", "doc", "application/msword"},
    {"com.microsoft.excel.xls", "Excel workbook", "public.data public.composite-content", "xls",
     "application/vnd.ms-excel"},
    {"com.microsoft.powerpoint.ppt", "PowerPoint presentation", "public.data public.composite-content", "ppt",
     "application/vnd.ms-powerpoint"},
    {"org.openxmlformats.openxml", "Office Open XML document", "public.zip-archive", "", ""},
    {"org.openxmlformats.wordprocessingml.document", "Word document", "org.openxmlformats.openxml public.composite-content",
     "docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"org.openxmlformats.spreadsheetml.sheet", "Excel workbook", "org.openxmlformats.openxml public.composite-content",
     "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"org.openxmlformats.presentationml.presentation", "PowerPoint presentation",
     "org.openxmlformats.openxml public.composite-content", "pptx",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"org.oasis-open.opendocument.text", "OpenDocument text", "public.zip-archive public.composite-content", "odt",
     "application/vnd.oasis.opendocument.text"},
    {"org.oasis-open.opendocument.spreadsheet", "OpenDocument spreadsheet", "public.zip-archive public.composite-content",
     "ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"public.database", "database", "public.data", "", ""},
    {"org.sqlite.sqlite3", "SQLite database", "public.database", "sqlite sqlite3", "application/vnd.sqlite3"},
};

struct Declaration {
  QString identifier;  // as declared
  Ref<NSDictionary> dictionary;
  QStringList parents;     // lower-cased
  QStringList extensions;  // as declared
  QStringList mimeTypes;   // as declared
};

QStringList stringsIn(const Id& list) {
  QStringList strings;
  if (const Ref<NSArray> array = list.as<NSArray>()) {
    for (const Id& element : *array) {
      const QString text = Boxing<QString>::unbox(element);
      if (!text.isEmpty()) strings.append(text);
    }
  }
  return strings;
}

Ref<NSArray> arrayOf(const QStringList& strings) {
  std::vector<Id> elements;
  for (const QString& text : strings) elements.emplace_back(text);
  return NSArray::arrayWithVector(std::move(elements));
}

class Registry {
public:
  static Registry& shared() {
    static Registry* const registry = new Registry;  // lives for the process
    return *registry;
  }

  void registerDeclarations(const Ref<NSArray>& declarations) {
    if (!declarations) return;
    std::unique_lock lock(mutex_);
    for (const Id& element : *declarations) add(element.as<NSDictionary>());
  }

  std::optional<Declaration> find(const QString& type) {
    std::shared_lock lock(mutex_);
    const auto found = byIdentifier_.constFind(type.toLower());
    if (found == byIdentifier_.cend()) return std::nullopt;
    return *found;
  }

  bool conforms(const QString& type, const QString& conformsTo) {
    const QString wanted = conformsTo.toLower();
    QStringList pending{type.toLower()};
    QSet<QString> seen;
    std::shared_lock lock(mutex_);
    while (!pending.isEmpty()) {
      const QString current = pending.takeLast();
      if (current == wanted) return true;
      if (seen.contains(current)) continue;  // a declared cycle must not loop
      seen.insert(current);
      const auto found = byIdentifier_.constFind(current);
      if (found != byIdentifier_.cend()) pending.append(found->parents);
    }
    return false;
  }

  QStringList identifiersForTag(const QString& tagClass, const QString& tag) {
    const bool byExtension = tagClass == kUTTagClassFilenameExtension.string();
    if (!byExtension && tagClass != kUTTagClassMIMEType.string()) return {};
    const QString wanted = tag.toLower();
    QStringList identifiers;
    std::shared_lock lock(mutex_);
    for (auto it = order_.crbegin(); it != order_.crend(); ++it) {
      const Declaration& declaration = *byIdentifier_.constFind(*it);
      const QStringList& tags = byExtension ? declaration.extensions : declaration.mimeTypes;
      for (const QString& each : tags) {
        if (each.toLower() == wanted) {
          identifiers.append(declaration.identifier);
          break;
        }
      }
    }
    return identifiers;
  }

private:
  Registry() {
    std::vector<Id> table;
    for (const PublicType& type : kPublicTypes) {
      auto split = [](const char* text) { return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts); };
      table.emplace_back(NSDictionary::of({
          {kUTTypeIdentifierKey.string(), QString::fromUtf8(type.identifier)},
          {kUTTypeDescriptionKey.string(), QString::fromUtf8(type.description)},
          {kUTTypeConformsToKey.string(), arrayOf(split(type.parents))},
          {kUTTypeTagSpecificationKey.string(),
           NSDictionary::of({{kUTTagClassFilenameExtension.string(), arrayOf(split(type.extensions))},
                             {kUTTagClassMIMEType.string(), arrayOf(split(type.mimeTypes))}})},
      }));
    }
    for (const Id& element : table) add(element.as<NSDictionary>());
    // The application's own declarations, as the platform learns them when it is installed.
    if (const Ref<NSBundle> main = NSBundle::mainBundle()) {
      const Ref<NSDictionary> info = main->infoDictionary();
      for (const HBStringConstant& key : {kUTExportedTypeDeclarationsKey, kUTImportedTypeDeclarationsKey}) {
        if (const Ref<NSArray> declarations = info->objectForKey(key.string()).as<NSArray>()) {
          for (const Id& element : *declarations) add(element.as<NSDictionary>());
        }
      }
    }
  }

  void add(const Ref<NSDictionary>& dictionary) {
    if (!dictionary) return;
    Declaration declaration;
    declaration.identifier = Boxing<QString>::unbox(dictionary->objectForKey(kUTTypeIdentifierKey.string()));
    if (declaration.identifier.isEmpty()) return;  // nothing could find it
    declaration.dictionary = dictionary;
    for (const QString& parent : stringsIn(dictionary->objectForKey(kUTTypeConformsToKey.string()))) {
      declaration.parents.append(parent.toLower());
    }
    if (const Ref<NSDictionary> tags = dictionary->objectForKey(kUTTypeTagSpecificationKey.string()).as<NSDictionary>()) {
      declaration.extensions = stringsIn(tags->objectForKey(kUTTagClassFilenameExtension.string()));
      declaration.mimeTypes = stringsIn(tags->objectForKey(kUTTagClassMIMEType.string()));
    }
    const QString key = declaration.identifier.toLower();
    order_.removeOne(key);
    order_.append(key);
    byIdentifier_.insert(key, std::move(declaration));
  }

  std::shared_mutex mutex_;
  QHash<QString, Declaration> byIdentifier_;  // by lower-cased identifier
  QStringList order_;                         // lower-cased identifiers, oldest registration first
};

QString pathExtensionOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot > 0 ? name.mid(dot + 1) : QString();
}

}  // namespace

bool UTTypeConformsTo(const QString& type, const QString& conformsTo) {
  if (type.isEmpty() || conformsTo.isEmpty()) return false;
  return Registry::shared().conforms(type, conformsTo);
}

bool UTTypeEqual(const QString& a, const QString& b) {
  return !a.isNull() && !b.isNull() && a.compare(b, Qt::CaseInsensitive) == 0;
}

Ref<NSArray> UTTypeCreateAllIdentifiersForTag(const QString& tagClass, const QString& tag, const QString& conformingTo) {
  if (tag.isNull()) return NSArray::array();
  QStringList identifiers = Registry::shared().identifiersForTag(tagClass, tag);
  if (!conformingTo.isNull()) {
    identifiers.removeIf([&](const QString& identifier) { return !UTTypeConformsTo(identifier, conformingTo); });
  }
  return arrayOf(identifiers);
}

QString UTTypeCreatePreferredIdentifierForTag(const QString& tagClass, const QString& tag,
                                              const QString& conformingTo) {
  const Ref<NSArray> identifiers = UTTypeCreateAllIdentifiersForTag(tagClass, tag, conformingTo);
  return Boxing<QString>::unbox(identifiers->firstObject());
}

QString UTTypeCopyPreferredTagWithClass(const QString& type, const QString& tagClass) {
  const Ref<NSArray> tags = UTTypeCopyAllTagsWithClass(type, tagClass);
  return tags ? Boxing<QString>::unbox(tags->firstObject()) : QString();
}

Ref<NSArray> UTTypeCopyAllTagsWithClass(const QString& type, const QString& tagClass) {
  if (type.isNull()) return nullptr;
  const std::optional<Declaration> declaration = Registry::shared().find(type);
  if (!declaration) return nullptr;
  if (tagClass == kUTTagClassFilenameExtension.string()) {
    return declaration->extensions.isEmpty() ? nullptr : arrayOf(declaration->extensions);
  }
  if (tagClass == kUTTagClassMIMEType.string()) {
    return declaration->mimeTypes.isEmpty() ? nullptr : arrayOf(declaration->mimeTypes);
  }
  return nullptr;
}

Ref<NSDictionary> UTTypeCopyDeclaration(const QString& type) {
  if (type.isNull()) return nullptr;
  const std::optional<Declaration> declaration = Registry::shared().find(type);
  return declaration ? declaration->dictionary : nullptr;
}

void UTTypeRegisterDeclarations(const Ref<NSArray>& declarations) { Registry::shared().registerDeclarations(declarations); }

QString UTTypeIdentifierOfItemAtPath(const QString& path) {
  struct stat info;
  if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) return QString();
  if (S_ISLNK(info.st_mode)) return kUTTypeSymLink.string();
  const QString extension = pathExtensionOf(path);
  const Ref<NSArray> candidates =
      extension.isEmpty() ? NSArray::array()
                          : UTTypeCreateAllIdentifiersForTag(kUTTagClassFilenameExtension.string(), extension, QString());
  const bool isFolder = S_ISDIR(info.st_mode);
  for (const Id& candidate : *candidates) {
    const QString identifier = Boxing<QString>::unbox(candidate);
    if (UTTypeConformsTo(identifier, kUTTypePackage.string()) == isFolder) return identifier;
  }
  return isFolder ? kUTTypeFolder.string() : kUTTypeData.string();
}
