// HBLogger: insets, brackets and line splitting.
#include "HBFoundation/Logging/HBLogger.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBLogger, NSObject) {}

void HBLogger::logText(const QString& text) {
  NSException::raise(NSInvalidArgumentException.string(),
                     QStringLiteral("-[%1 logText:]: unrecognized selector sent to instance").arg(className()));
}

void HBLogger::push() {
  ++inset_;
  if (addBracketsAroundInsets_) ++pendingOpeningBrackets_;
}

void HBLogger::pop() {
  if (inset_ > 0) --inset_;
  // The brace of this level was never written, so there is nothing to close.
  if (pendingOpeningBrackets_ > 0) {
    --pendingOpeningBrackets_;
    return;
  }
  if (!addBracketsAroundInsets_) return;
  if (isInMiddleOfLine()) logText(u"\n"_qs);
  // The inset is already one level up, so the brace lines up with its opening brace.
  logText(u"}\n"_qs);
}

void HBLogger::splitLines(const QString& text, HB::FunctionRef<void(const QString& line, bool isTail)> writeLine) {
  QString line;
  const qsizetype length = text.size();
  for (qsizetype i = 0; i < length; ++i) {
    const QChar c = text[i];
    if (c == u'\n') {
      writeLine(line, false);
      line.clear();
      continue;
    }
    if (c != u'\\') {
      line += c;
      continue;
    }
    if (i + 1 == length) {
      line += c;  // a lone backslash at the end: kept, and nothing read past the text
      continue;
    }
    const QChar next = text[++i];
    if (next == u'n' || next == u'\n') {
      writeLine(line, false);
      line.clear();
    } else {
      line += next;
    }
  }
  if (!line.isEmpty()) writeLine(line, true);
}

QString HBLogger::takeLinePrefix() {
  QString prefix;
  const int64_t pending = pendingOpeningBrackets_;
  if (int64_t(inset_) > pending) prefix = QString(qsizetype((int64_t(inset_) - pending) * 3), u' ');
  for (int32_t i = 0; i < pendingOpeningBrackets_; ++i) prefix += u"{  "_qs;
  pendingOpeningBrackets_ = 0;
  return prefix;
}
