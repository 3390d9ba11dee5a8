// HBLogger: the base of the loggers HBLog writes through: nesting insets, brackets and the
// splitting of text into lines that every logger shares.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

// A logger writes text line by line. Each line starts with its inset (three blanks per level
// that callers raise with push and lower with pop); with addBracketsAroundInsets on, a push
// followed by output opens "{  " before the first line and the matching pop writes "}" at the
// enclosing level, so nested output reads like a block:
//   {  parent
//      {  child
//      }
//   }
// A push and pop with nothing written between them write nothing.
//
// Text is split at line feeds and at the two-character escape backslash-n; a backslash before
// any other character is dropped and that character kept ("a\qb" is "aqb"). A backslash
// before a line feed is dropped and the line still ends, so no line is ever written without
// its indentation; a lone backslash at the very end is kept. Text after the last line break
// is an unfinished line (a tail): the next text continues it, without a new indentation.
//
// Not thread-safe: each thread has its own logger (hb_logger), used on that thread only. The
// base class writes nowhere: its logText raises, as the platform does for a message a class
// does not implement.
class HBLogger : public NSObject {
  HB_OBJECT(HBLogger, NSObject)
public:
  virtual void logText(const QString& text);
  void push();  // one level deeper; with brackets on, a brace waits for the next line
  void pop();   // one level up (never below 0); closes the brace when one was opened
  QString insetString() const { return QString(qsizetype(inset_ * 3), u' '); }
  bool addBracketsAroundInsets() const { return addBracketsAroundInsets_; }
  void setAddBracketsAroundInsets(bool addBrackets) { addBracketsAroundInsets_ = addBrackets; }

  uint64_t inset() const { return inset_; }

protected:
  HBLogger() = default;

  // Calls writeLine once per line of the text: (line, false) for each finished line, even an
  // empty one, then (rest, true) when text follows the last line break.
  static void splitLines(const QString& text, HB::FunctionRef<void(const QString& line, bool isTail)> writeLine);
  // What a line starts with: the inset not covered by waiting braces, then one "{  " per
  // waiting brace, which are written then. Call only at the start of a line.
  QString takeLinePrefix();
  // True while a line is unfinished; pop then ends it before writing a closing brace.
  virtual bool isInMiddleOfLine() const { return false; }

private:
  uint64_t inset_ = 0;                // nesting levels
  int32_t pendingOpeningBrackets_ = 0;  // braces pushed but not yet written
  bool addBracketsAroundInsets_ = false;
};
