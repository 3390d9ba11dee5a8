// NSFormat: parses each conversion of a format and renders it; numbers through snprintf so
// that flags, widths and precisions behave exactly as in C.
#include "HBFoundation/Platform/Foundation/NSFormat.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdio>
#include <string>

namespace {

struct Spec {
  int position = 0;  // 1-based; 0 = next
  std::string flags;
  int width = -1;
  bool widthFromArgument = false;
  int widthPosition = 0;
  int precision = -1;
  bool precisionFromArgument = false;
  int precisionPosition = 0;
  std::string length;  // "", "h", "hh", "l", "ll", "q", "z", "t", "j", "L"
  char16_t conversion = 0;
};

[[noreturn]] void formatError(const QString& format, const QString& why) {
  NSException::raise(NSInternalInconsistencyException,
                     QStringLiteral("Invalid format \"%1\": %2").arg(format, why));
}

class Renderer {
public:
  Renderer(const QString& format, const NSFormatArguments& arguments) : format_(format), args_(arguments.items()) {}

  QString run() {
    QString out;
    out.reserve(format_.size() + 16 * qsizetype(args_.size()));
    const qsizetype n = format_.size();
    for (qsizetype i = 0; i < n; ++i) {
      const QChar c = format_[i];
      if (c != u'%') {
        out.append(c);
        continue;
      }
      if (i + 1 < n && format_[i + 1] == u'%') {
        out.append(u'%');
        ++i;
        continue;
      }
      Spec spec;
      i = parse(i + 1, spec);
      out.append(render(spec));
    }
    return out;
  }

private:
  // Reads digits at i; returns the number, or -1 when none.
  int readNumber(qsizetype& i) const {
    int value = -1;
    while (i < format_.size() && format_[i].isDigit() && format_[i].unicode() < 128) {
      value = (value < 0 ? 0 : value) * 10 + (format_[i].unicode() - '0');
      if (value > 100000) formatError(format_, QStringLiteral("number too large"));
      ++i;
    }
    return value;
  }

  qsizetype parse(qsizetype i, Spec& spec) const {
    const qsizetype start = i;
    int number = readNumber(i);
    if (number >= 0 && i < format_.size() && format_[i] == u'$') {
      spec.position = number;
      ++i;
    } else {
      i = start;  // digits were flags or width; read them again below
    }
    while (i < format_.size() && QStringLiteral("-+ #0'").contains(format_[i])) {
      if (format_[i] != u'\'') spec.flags.push_back(char(format_[i].unicode()));
      ++i;
    }
    if (i < format_.size() && format_[i] == u'*') {
      spec.widthFromArgument = true;
      ++i;
      const qsizetype save = i;
      const int p = readNumber(i);
      if (p >= 0 && i < format_.size() && format_[i] == u'$') {
        spec.widthPosition = p;
        ++i;
      } else {
        i = save;
      }
    } else {
      spec.width = readNumber(i);
    }
    if (i < format_.size() && format_[i] == u'.') {
      ++i;
      if (i < format_.size() && format_[i] == u'*') {
        spec.precisionFromArgument = true;
        ++i;
        const qsizetype save = i;
        const int p = readNumber(i);
        if (p >= 0 && i < format_.size() && format_[i] == u'$') {
          spec.precisionPosition = p;
          ++i;
        } else {
          i = save;
        }
      } else {
        const int p = readNumber(i);
        spec.precision = p < 0 ? 0 : p;
      }
    }
    while (i < format_.size() && QStringLiteral("hlqztjL").contains(format_[i])) {
      spec.length.push_back(char(format_[i].unicode()));
      ++i;
    }
    if (i >= format_.size()) formatError(format_, QStringLiteral("conversion missing at the end"));
    spec.conversion = format_[i].unicode();
    return i;
  }

  const NSFormatArgument& argument(int position) {
    size_t index;
    if (position > 0) {
      index = size_t(position - 1);
    } else {
      index = next_++;
    }
    if (index >= args_.size()) formatError(format_, QStringLiteral("too few arguments"));
    return args_[index];
  }

  int64_t intArgument(int position) {
    const NSFormatArgument& a = argument(position);
    if (a.kind == NSFormatArgument::Int) return a.i;
    if (a.kind == NSFormatArgument::UInt) return int64_t(a.u);
    formatError(format_, QStringLiteral("'*' needs an integer argument"));
  }

  QString render(Spec& spec) {
    if (spec.widthFromArgument) {
      const int64_t w = intArgument(spec.widthPosition);
      if (w < 0) spec.flags.push_back('-');
      spec.width = int(w < 0 ? -w : w);
    }
    if (spec.precisionFromArgument) {
      const int64_t p = intArgument(spec.precisionPosition);
      spec.precision = p < 0 ? -1 : int(p);
    }
    const NSFormatArgument& a = argument(spec.position);
    switch (spec.conversion) {
      case u'@': {
        if (a.kind == NSFormatArgument::String) return pad(a.s, spec);
        if (a.kind == NSFormatArgument::Object) return pad(NS::description(a.o), spec);
        if (a.kind == NSFormatArgument::Pointer && !a.p) return pad(QStringLiteral("(null)"), spec);
        break;
      }
      case u's': {
        if (a.kind == NSFormatArgument::CString) {
          const auto* text = static_cast<const char*>(a.p);
          return pad(text ? QString::fromUtf8(text) : QStringLiteral("(null)"), spec);
        }
        if (a.kind == NSFormatArgument::String) return pad(a.s, spec);
        break;
      }
      case u'c':
      case u'C': {
        if (a.kind == NSFormatArgument::Int || a.kind == NSFormatArgument::UInt) {
          const uint32_t code = a.kind == NSFormatArgument::Int ? uint32_t(a.i) : uint32_t(a.u);
          QString s = spec.conversion == u'c' ? QString(QChar(char16_t(code & 0xff))) : QString(QChar(char16_t(code)));
          return pad(s, spec);
        }
        break;
      }
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        if (a.kind != NSFormatArgument::Int && a.kind != NSFormatArgument::UInt) break;
        return integer(a, spec);
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A': {
        double value;
        if (a.kind == NSFormatArgument::Double) {
          value = a.d;
        } else {
          break;
        }
        return number(spec, "", value);
      }
      case u'p': {
        const void* p = a.kind == NSFormatArgument::Object ? static_cast<const void*>(a.o.get())
                        : (a.kind == NSFormatArgument::Pointer || a.kind == NSFormatArgument::CString) ? a.p
                                                                                                        : nullptr;
        if (a.kind != NSFormatArgument::Object && a.kind != NSFormatArgument::Pointer &&
            a.kind != NSFormatArgument::CString)
          break;
        return pad(QStringLiteral("0x%1").arg(quintptr(p), 0, 16), spec);
      }
      default:
        formatError(format_, QStringLiteral("unknown conversion '%%%1'").arg(QChar(spec.conversion)));
    }
    formatError(format_, QStringLiteral("argument does not fit '%%%1'").arg(QChar(spec.conversion)));
  }

  QString integer(const NSFormatArgument& a, const Spec& spec) {
    const bool isSigned = spec.conversion == u'd' || spec.conversion == u'i';
    // Without a 64-bit length modifier the C types are int-sized; mimic their wrap-around.
    const std::string& l = spec.length;
    const int bits = (l == "l" || l == "ll" || l == "q" || l == "z" || l == "t" || l == "j" || l == "L") ? 64
                     : l == "h"                                                                        ? 16
                     : l == "hh"                                                                       ? 8
                                                                                                       : 32;
    const uint64_t raw = a.kind == NSFormatArgument::Int ? uint64_t(a.i) : a.u;
    if (isSigned) {
      int64_t v = int64_t(raw);
      if (bits == 32) v = int32_t(uint32_t(raw));
      if (bits == 16) v = int16_t(uint16_t(raw));
      if (bits == 8) v = int8_t(uint8_t(raw));
      return number(spec, "ll", (long long)v);
    }
    uint64_t v = raw;
    if (bits < 64) v &= (uint64_t(1) << bits) - 1;
    return number(spec, "ll", (unsigned long long)v);
  }

  template <class T>
  QString number(const Spec& spec, const char* length, T value) {
    std::string f = "%" + spec.flags;
    if (spec.width >= 0) f += std::to_string(spec.width);
    if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
    f += length;
    f.push_back(char(spec.conversion));
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, f.c_str(), value);
    if (n < 0) formatError(format_, QStringLiteral("could not render a number"));
    if (size_t(n) < sizeof buffer) return QString::fromLatin1(buffer, n);
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), f.c_str(), value);
    return QString::fromLatin1(big.data(), n);
  }

  static QString pad(QString text, const Spec& spec) {
    if (spec.precision >= 0 && text.size() > spec.precision) text.truncate(spec.precision);
    if (spec.width > text.size()) {
      const QString fill(spec.width - text.size(), u' ');
      return spec.flags.find('-') != std::string::npos ? text + fill : fill + text;
    }
    return text;
  }

  const QString& format_;
  const std::vector<NSFormatArgument>& args_;
  size_t next_ = 0;
};

}  // namespace

namespace NS {

QString stringWithFormatArguments(const QString& format, const NSFormatArguments& arguments) {
  if (format.isNull()) return QString();
  return Renderer(format, arguments).run();
}

}  // namespace NS
