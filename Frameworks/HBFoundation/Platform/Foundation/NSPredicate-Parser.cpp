// NSPredicate-Parser: recursive descent of the predicate format grammar into predicate and
// expression trees.
#include "HBFoundation/Platform/Foundation/NSPredicate-Internal.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSCompoundPredicate.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSFalsePredicate.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTruePredicate.h"

#include <QHash>
#include <QStringList>

#include <cmath>
#include <limits>
#include <unordered_set>

namespace HB::detail {

namespace {

enum class TokenKind {
  End,
  Identifier,  // words and keywords; `escaped` when written with "#"
  Selector,    // "add:to:" (an identifier with colons)
  Number,      // value
  String,      // text
  Variable,    // text without "$"
  Value,       // a format argument (%@, %d …): value
  KeyPath,     // a %K argument: text
  Punct,       // text: ( ) { } [ ] , . + - * / ** == != < <= > >= && || !
};

struct Token {
  TokenKind kind = TokenKind::End;
  QString text;
  Id value;
  bool escaped = false;
  qsizetype position = 0;
};

const std::unordered_set<QString>& reservedWords() {
  static const auto* words = new std::unordered_set<QString>{
      u"AND"_qs,     u"OR"_qs,       u"NOT"_qs,      u"IN"_qs,       u"ALL"_qs,        u"ANY"_qs,
      u"SOME"_qs,    u"NONE"_qs,     u"LIKE"_qs,     u"MATCHES"_qs,  u"CONTAINS"_qs,   u"BEGINSWITH"_qs,
      u"ENDSWITH"_qs, u"BETWEEN"_qs, u"NULL"_qs,     u"NIL"_qs,      u"SELF"_qs,       u"TRUE"_qs,
      u"FALSE"_qs,   u"YES"_qs,      u"NO"_qs,       u"FIRST"_qs,    u"LAST"_qs,       u"SIZE"_qs,
      u"ANYKEY"_qs,  u"SUBQUERY"_qs, u"CAST"_qs,     u"FUNCTION"_qs, u"TERNARY"_qs,    u"FETCH"_qs,
      u"TRUEPREDICATE"_qs, u"FALSEPREDICATE"_qs,
  };
  return *words;
}

bool isIdentifierStart(QChar c) { return c.isLetter() || c == u'_' || c == u'@'; }
bool isIdentifierPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Raised inside the parser; turned into NSInvalidArgumentException with the format text.
struct ParseFailure {
  qsizetype position;
  QString message;
};

[[noreturn]] void fail(qsizetype position, const QString& message) { throw ParseFailure{position, message}; }

class Lexer {
public:
  Lexer(const QString& text, const PredicateArguments& arguments) : s_(text), arguments_(arguments) {}

  std::vector<Token> tokens() {
    std::vector<Token> out;
    for (;;) {
      Token t = next();
      const bool end = t.kind == TokenKind::End;
      out.push_back(std::move(t));
      if (end) return out;
    }
  }

private:
  QChar at(qsizetype i) const { return i < s_.size() ? s_[i] : QChar(); }

  Token make(TokenKind kind, qsizetype start, QString text = QString()) {
    Token t;
    t.kind = kind;
    t.position = start;
    t.text = std::move(text);
    return t;
  }

  Token next() {
    while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    const qsizetype start = i_;
    if (i_ >= s_.size()) return make(TokenKind::End, start);
    const QChar c = s_[i_];
    if (c == u'"' || c == u'\'') return string(start, c);
    if (c.isDigit() || (c == u'.' && at(i_ + 1).isDigit())) return number(start);
    if (c == u'$') {
      ++i_;
      if (!isIdentifierStart(at(i_))) fail(start, QStringLiteral("expected a variable name after $"));
      return make(TokenKind::Variable, start, word());
    }
    if (c == u'#') {
      ++i_;
      if (!isIdentifierStart(at(i_))) fail(start, QStringLiteral("expected a key after #"));
      Token t = make(TokenKind::Identifier, start, word());
      t.escaped = true;
      return t;
    }
    if (isIdentifierStart(c)) return identifier(start);
    if (c == u'%') return formatArgument(start);
    static const char* const twoCharacter[] = {"**", "==", "!=", "<>", "<=", "=<", ">=", "=>", "&&", "||"};
    for (const char* op : twoCharacter) {
      if (c == QLatin1Char(op[0]) && at(i_ + 1) == QLatin1Char(op[1])) {
        i_ += 2;
        return make(TokenKind::Punct, start, QString::fromLatin1(op, 2));
      }
    }
    if (QStringView(u"(){}[],.+-*/=<>!").contains(c)) {
      ++i_;
      return make(TokenKind::Punct, start, QString(c));
    }
    fail(start, QStringLiteral("unexpected character '%1'").arg(c));
  }

  QString word() {
    const qsizetype start = i_;
    if (at(i_) == u'@') ++i_;
    while (i_ < s_.size() && isIdentifierPart(s_[i_])) ++i_;
    return s_.mid(start, i_ - start);
  }

  Token identifier(qsizetype start) {
    QString text = word();
    // "add:to:(…)" names a function by its selector: keep the colon-separated parts.
    if (at(i_) == u':') {
      while (at(i_) == u':') {
        ++i_;
        text += u':';
        if (isIdentifierStart(at(i_)) && at(i_) != u'@') text += word();
      }
      return make(TokenKind::Selector, start, text);
    }
    return make(TokenKind::Identifier, start, text);
  }

  Token string(qsizetype start, QChar quote) {
    ++i_;
    QString text;
    for (;;) {
      if (i_ >= s_.size()) fail(start, QStringLiteral("unterminated string"));
      const QChar c = s_[i_++];
      if (c == quote) break;
      if (c != u'\\') {
        text += c;
        continue;
      }
      if (i_ >= s_.size()) fail(start, QStringLiteral("unterminated string"));
      const QChar e = s_[i_++];
      switch (e.unicode()) {
        case 'n': text += u'\n'; break;
        case 'r': text += u'\r'; break;
        case 't': text += u'\t'; break;
        case '0': text += QChar(0); break;
        case 'u': {
          bool ok = false;
          const uint code = s_.mid(i_, 4).toUInt(&ok, 16);
          if (!ok || s_.mid(i_, 4).size() != 4) fail(i_ - 2, QStringLiteral("bad \\u escape"));
          text += QChar(char16_t(code));
          i_ += 4;
          break;
        }
        default: text += e;  // \" \' \\ and any other character stand for themselves
      }
    }
    return make(TokenKind::String, start, text);
  }

  Token number(qsizetype start) {
    Token t = make(TokenKind::Number, start);
    if (s_[i_] == u'0' && QStringView(u"xXoObB").contains(at(i_ + 1))) {
      const QChar kind = at(i_ + 1).toLower();
      const int base = kind == u'x' ? 16 : kind == u'o' ? 8 : 2;
      i_ += 2;
      const qsizetype digits = i_;
      while (i_ < s_.size() && s_[i_].isLetterOrNumber()) ++i_;
      bool ok = false;
      const qulonglong value = s_.mid(digits, i_ - digits).toULongLong(&ok, base);
      if (!ok) fail(start, QStringLiteral("bad number"));
      t.value = value <= qulonglong(INT64_MAX) ? Id(NSNumber::numberWithLongLong(int64_t(value)))
                                               : Id(NSNumber::numberWithUnsignedLongLong(value));
      return t;
    }
    bool real = false;
    while (at(i_).isDigit()) ++i_;
    if (at(i_) == u'.' && at(i_ + 1).isDigit()) {
      real = true;
      ++i_;
      while (at(i_).isDigit()) ++i_;
    }
    if ((at(i_) == u'e' || at(i_) == u'E') &&
        (at(i_ + 1).isDigit() || ((at(i_ + 1) == u'-' || at(i_ + 1) == u'+') && at(i_ + 2).isDigit()))) {
      real = true;
      i_ += 2;
      while (at(i_).isDigit()) ++i_;
    }
    if (isIdentifierPart(at(i_))) fail(start, QStringLiteral("bad number"));
    const QString text = s_.mid(start, i_ - start);
    bool ok = false;
    if (!real) {
      const qlonglong value = text.toLongLong(&ok);
      if (ok) {
        t.value = NSNumber::numberWithLongLong(value);
        return t;
      }
      const qulonglong big = text.toULongLong(&ok);
      if (ok) {
        t.value = NSNumber::numberWithUnsignedLongLong(big);
        return t;
      }
    }
    const double value = text.toDouble(&ok);
    if (!ok) fail(start, QStringLiteral("bad number"));
    t.value = NSNumber::numberWithDouble(value);
    return t;
  }

  const NSFormatArgument* nextListArgument(qsizetype start) {
    if (!arguments_.list || argumentIndex_ >= arguments_.list->size()) return nullptr;
    return &arguments_.list->items()[argumentIndex_++];
  }

  Id nextArrayArgument(qsizetype start, bool& present) {
    present = arguments_.array && argumentIndex_ < arguments_.array->count();
    if (!present) return nullptr;
    return arguments_.array->objectAtIndex(argumentIndex_++);
  }

  // The next argument as an object: strings box, numbers become NSNumbers.
  Id objectArgument(qsizetype start) {
    if (arguments_.array) {
      bool present = false;
      Id value = nextArrayArgument(start, present);
      if (!present) fail(start, QStringLiteral("too few arguments for the format"));
      return value;
    }
    const NSFormatArgument* a = nextListArgument(start);
    if (!a) fail(start, QStringLiteral("too few arguments for the format"));
    switch (a->kind) {
      case NSFormatArgument::Int: return NSNumber::numberWithLongLong(a->i);
      case NSFormatArgument::UInt: return NSNumber::numberWithUnsignedLongLong(a->u);
      case NSFormatArgument::Double: return NSNumber::numberWithDouble(a->d);
      case NSFormatArgument::CString:
        return a->p ? Id(QString::fromUtf8(static_cast<const char*>(a->p))) : Id();
      case NSFormatArgument::String: return a->s.isNull() ? Id() : Id(a->s);
      case NSFormatArgument::Object: return a->o;
      case NSFormatArgument::Pointer: break;
    }
    fail(start, QStringLiteral("a pointer cannot be a predicate value"));
  }

  Token formatArgument(qsizetype start) {
    ++i_;
    if (at(i_) == u'%') {  // "%%": a literal percent sign, as a string value
      ++i_;
      Token t = make(TokenKind::Value, start);
      t.value = Id(QStringLiteral("%"));
      return t;
    }
    while (QStringView(u"hlqzjt").contains(at(i_))) ++i_;
    const QChar conversion = at(i_);
    if (conversion.isNull()) fail(start, QStringLiteral("incomplete format specifier"));
    ++i_;
    Token t = make(TokenKind::Value, start);
    switch (conversion.unicode()) {
      case '@': t.value = objectArgument(start); return t;
      case 'K': {
        const Id value = objectArgument(start);
        const QString keyPath = HB::detail::isString(value) ? HB::detail::unboxString(value) : QString();
        if (keyPath.isEmpty()) fail(start, QStringLiteral("%K needs a key path string"));
        t.kind = TokenKind::KeyPath;
        t.text = keyPath;
        return t;
      }
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
      case 'f': case 'e': case 'E': case 'g': case 'G': {
        const Id value = objectArgument(start);
        if (!HB::detail::isNumber(value)) fail(start, QStringLiteral("%%%1 needs a number").arg(conversion));
        const bool real = QStringView(u"feEgG").contains(conversion);
        t.value = real ? Id(NSNumber::numberWithDouble(HB::detail::unboxDouble(value))) : value;
        return t;
      }
      case 's': {
        const Id value = objectArgument(start);
        if (value && !HB::detail::isString(value)) fail(start, QStringLiteral("%s needs a string"));
        t.value = value;
        return t;
      }
      default: fail(start, QStringLiteral("unsupported format specifier %%%1").arg(conversion));
    }
  }

  const QString& s_;
  const PredicateArguments& arguments_;
  qsizetype i_ = 0;
  size_t argumentIndex_ = 0;
};

// What a parenthesised or bare unit turned out to be: a predicate or an expression.
struct Unit {
  Ref<NSPredicate> predicate;
  Ref<NSExpression> expression;
};

class Parser {
public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Ref<NSPredicate> parseWholePredicate() {
    Ref<NSPredicate> p = requirePredicate(orUnit(), peek().position);
    expectEnd();
    return p;
  }

  Ref<NSExpression> parseWholeExpression() {
    Ref<NSExpression> e = requireExpression(orUnit(), peek().position);
    expectEnd();
    return e;
  }

private:
  // Counts nesting on the way down; raises past the limit, so the stack stays bounded.
  class DepthGuard {
  public:
    DepthGuard(Parser& parser) : parser_(parser) {
      if (++parser_.depth_ > kPredicateMaximumNesting) fail(parser_.peek().position, QStringLiteral("nested too deeply"));
    }
    ~DepthGuard() { --parser_.depth_; }

  private:
    Parser& parser_;
  };

  // A chain "1 + 2 + 3 …" builds a left-nested tree one level deeper per operator, which
  // evaluation and writing walk recursively: each operator counts as one level of nesting
  // until the chain's unit ends.
  class ChainDepth {
  public:
    explicit ChainDepth(Parser& parser) : parser_(parser) {}
    void step() {
      ++added_;
      if (++parser_.depth_ > kPredicateMaximumNesting) fail(parser_.peek().position, QStringLiteral("nested too deeply"));
    }
    ~ChainDepth() { parser_.depth_ -= added_; }

  private:
    Parser& parser_;
    int added_ = 0;
  };

  const Token& peek(size_t ahead = 0) const { return tokens_[std::min(index_ + ahead, tokens_.size() - 1)]; }
  Token take() {
    Token t = tokens_[index_];
    if (index_ + 1 < tokens_.size()) ++index_;
    return t;
  }
  bool isPunct(const char* text, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Punct && t.text == QLatin1String(text);
  }
  bool isKeyword(const char* word, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Identifier && !t.escaped && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  bool acceptPunct(const char* text) {
    if (!isPunct(text)) return false;
    take();
    return true;
  }
  bool acceptKeyword(const char* word) {
    if (!isKeyword(word)) return false;
    take();
    return true;
  }
  void expectPunct(const char* text) {
    if (!acceptPunct(text)) fail(peek().position, QStringLiteral("expected '%1'").arg(QLatin1String(text)));
  }
  void expectEnd() {
    if (peek().kind != TokenKind::End) fail(peek().position, QStringLiteral("unexpected text after the end"));
  }

  static Ref<NSPredicate> requirePredicate(const Unit& u, qsizetype position) {
    if (!u.predicate) fail(position, QStringLiteral("expected a predicate, found an expression"));
    return u.predicate;
  }
  static Ref<NSExpression> requireExpression(const Unit& u, qsizetype position) {
    if (!u.expression) fail(position, QStringLiteral("expected an expression, found a predicate"));
    return u.expression;
  }

  Unit predicateUnit(Ref<NSPredicate> p) { return Unit{std::move(p), nullptr}; }
  Unit expressionUnit(Ref<NSExpression> e) { return Unit{nullptr, std::move(e)}; }

  Ref<NSPredicate> predicateOperand() {
    const qsizetype position = peek().position;
    return requirePredicate(notUnit(), position);
  }

  // or := and ((OR | ||) and)*; a chain makes one compound.
  Unit orUnit() {
    const qsizetype position = peek().position;
    Unit first = andUnit();
    if (!(isKeyword("OR") || isPunct("||"))) return first;
    std::vector<Ref<NSPredicate>> parts{requirePredicate(first, position)};
    while (acceptKeyword("OR") || acceptPunct("||")) {
      const qsizetype at = peek().position;
      parts.push_back(requirePredicate(andUnit(), at));
    }
    return predicateUnit(NSCompoundPredicate::orPredicateWithSubpredicates(std::move(parts)));
  }

  Unit andUnit() {
    const qsizetype position = peek().position;
    Unit first = notUnit();
    if (!(isKeyword("AND") || isPunct("&&"))) return first;
    std::vector<Ref<NSPredicate>> parts{requirePredicate(first, position)};
    while (acceptKeyword("AND") || acceptPunct("&&")) parts.push_back(predicateOperand());
    return predicateUnit(NSCompoundPredicate::andPredicateWithSubpredicates(std::move(parts)));
  }

  Unit notUnit() {
    if (isKeyword("NOT") || isPunct("!")) {
      DepthGuard guard(*this);
      take();
      return predicateUnit(NSCompoundPredicate::notPredicateWithSubpredicate(predicateOperand()));
    }
    if (acceptKeyword("TRUEPREDICATE")) return predicateUnit(NSPredicate::predicateWithValue(true));
    if (acceptKeyword("FALSEPREDICATE")) return predicateUnit(NSPredicate::predicateWithValue(false));
    return comparisonUnit();
  }

  // [ANY | SOME | ALL | NONE] expression [operator[options] expression]
  Unit comparisonUnit() {
    NSComparisonPredicateModifier modifier = NSDirectPredicateModifier;
    bool none = false;
    const qsizetype start = peek().position;
    if (acceptKeyword("ANY") || acceptKeyword("SOME")) {
      modifier = NSAnyPredicateModifier;
    } else if (acceptKeyword("ALL")) {
      modifier = NSAllPredicateModifier;
    } else if (acceptKeyword("NONE")) {
      modifier = NSAnyPredicateModifier;
      none = true;
    }
    const Unit left = additiveUnit();
    NSPredicateOperatorType type;
    if (!comparisonOperator(type)) {
      if (modifier != NSDirectPredicateModifier) fail(peek().position, QStringLiteral("expected a comparison operator"));
      return left;
    }
    const Ref<NSExpression> leftExpression = requireExpression(left, start);
    const NSComparisonPredicateOptions options = comparisonOptions();
    const qsizetype rightPosition = peek().position;
    const Ref<NSExpression> right = requireExpression(additiveUnit(), rightPosition);
    Ref<NSPredicate> p = NSComparisonPredicate::predicateWithLeftExpressionRightExpressionModifierTypeOptions(
        leftExpression, right, modifier, type, options);
    if (none) p = NSCompoundPredicate::notPredicateWithSubpredicate(p);  // NONE is NOT (ANY …)
    return predicateUnit(p);
  }

  bool comparisonOperator(NSPredicateOperatorType& type) {
    const Token& t = peek();
    if (t.kind == TokenKind::Punct) {
      static const std::pair<const char*, NSPredicateOperatorType> operators[] = {
          {"==", NSEqualToPredicateOperatorType},
          {"=", NSEqualToPredicateOperatorType},
          {"!=", NSNotEqualToPredicateOperatorType},
          {"<>", NSNotEqualToPredicateOperatorType},
          {"<", NSLessThanPredicateOperatorType},
          {"<=", NSLessThanOrEqualToPredicateOperatorType},
          {"=<", NSLessThanOrEqualToPredicateOperatorType},
          {">", NSGreaterThanPredicateOperatorType},
          {">=", NSGreaterThanOrEqualToPredicateOperatorType},
          {"=>", NSGreaterThanOrEqualToPredicateOperatorType},
      };
      for (const auto& [text, op] : operators) {
        if (t.text == QLatin1String(text)) {
          take();
          type = op;
          return true;
        }
      }
      return false;
    }
    static const std::pair<const char*, NSPredicateOperatorType> words[] = {
        {"MATCHES", NSMatchesPredicateOperatorType},   {"LIKE", NSLikePredicateOperatorType},
        {"BEGINSWITH", NSBeginsWithPredicateOperatorType}, {"ENDSWITH", NSEndsWithPredicateOperatorType},
        {"IN", NSInPredicateOperatorType},             {"CONTAINS", NSContainsPredicateOperatorType},
        {"BETWEEN", NSBetweenPredicateOperatorType},
    };
    for (const auto& [word, op] : words) {
      if (acceptKeyword(word)) {
        type = op;
        return true;
      }
    }
    return false;
  }

  // "[c]", "[d]", "[n]", "[cd]" …, right after the operator.
  NSComparisonPredicateOptions comparisonOptions() {
    NSComparisonPredicateOptions options = NSComparisonPredicateOptions(0);
    if (!isPunct("[")) return options;
    take();
    const Token t = take();
    if (t.kind != TokenKind::Identifier || t.escaped || t.text.isEmpty()) fail(t.position, QStringLiteral("expected options such as [cd]"));
    for (QChar c : t.text) {
      switch (c.toLower().unicode()) {
        case 'c': options |= NSCaseInsensitivePredicateOption; break;
        case 'd': options |= NSDiacriticInsensitivePredicateOption; break;
        case 'n': options |= NSNormalizedPredicateOption; break;
        default: fail(t.position, QStringLiteral("unknown option '%1'").arg(c));
      }
    }
    expectPunct("]");
    return options;
  }

  // Binary arithmetic: function expressions of the platform's selectors.
  Unit binary(const char* selector, const Unit& left, qsizetype position, Unit right, qsizetype rightPosition) {
    return expressionUnit(NSExpression::expressionForFunctionArguments(
        QString::fromLatin1(selector), {requireExpression(left, position), requireExpression(right, rightPosition)}));
  }

  Unit additiveUnit() {
    const qsizetype position = peek().position;
    ChainDepth chain(*this);
    Unit left = multiplicativeUnit();
    for (;;) {
      const char* selector = isPunct("+") ? "add:to:" : isPunct("-") ? "from:subtract:" : nullptr;
      if (!selector) return left;
      take();
      chain.step();
      const qsizetype rightPosition = peek().position;
      left = binary(selector, left, position, multiplicativeUnit(), rightPosition);
    }
  }

  Unit multiplicativeUnit() {
    const qsizetype position = peek().position;
    ChainDepth chain(*this);
    Unit left = powerUnit();
    for (;;) {
      const char* selector = isPunct("*") ? "multiply:by:" : isPunct("/") ? "divide:by:" : nullptr;
      if (!selector) return left;
      take();
      chain.step();
      const qsizetype rightPosition = peek().position;
      left = binary(selector, left, position, powerUnit(), rightPosition);
    }
  }

  Unit powerUnit() {
    const qsizetype position = peek().position;
    ChainDepth chain(*this);
    Unit left = unaryUnit();
    while (acceptPunct("**")) {
      chain.step();
      const qsizetype rightPosition = peek().position;
      left = binary("raise:toPower:", left, position, unaryUnit(), rightPosition);
    }
    return left;
  }

  Unit unaryUnit() {
    if (!isPunct("-")) return postfixUnit();
    DepthGuard guard(*this);
    take();
    const qsizetype position = peek().position;
    const Ref<NSExpression> operand = requireExpression(unaryUnit(), position);
    // A negative literal stays a constant; anything else is 0 - operand.
    if (operand->expressionType() == NSConstantValueExpressionType) {
      if (auto n = operand->constantValue().as<NSNumber>()) {
        if (n->kind() == NSNumber::KindDouble) return expressionUnit(constant(NSNumber::numberWithDouble(-n->doubleValue())));
        if (n->kind() != NSNumber::KindUInt64 || n->unsignedLongLongValue() <= uint64_t(INT64_MAX)) {
          return expressionUnit(constant(NSNumber::numberWithLongLong(-n->longLongValue())));
        }
      }
    }
    return expressionUnit(NSExpression::expressionForFunctionArguments(u"from:subtract:"_qs, {constant(NSNumber::numberWithLongLong(0)), operand}));
  }

  static Ref<NSExpression> constant(const Id& value) { return NSExpression::expressionForConstantValue(value); }

  // A primary, then ".key.path" read from its value.
  Unit postfixUnit() {
    const qsizetype position = peek().position;
    Unit u = primaryUnit();
    if (!isPunct(".")) return u;
    const Ref<NSExpression> base = requireExpression(u, position);
    take();
    const QString path = keyPathRest(keyComponent(true));
    if (base->expressionType() == NSEvaluatedObjectExpressionType) return expressionUnit(NSExpression::expressionForKeyPath(path));
    if (base->expressionType() == NSKeyPathExpressionType && !base->operand()) {
      return expressionUnit(NSExpression::expressionForKeyPath(base->keyPath() + u'.' + path));
    }
    return expressionUnit(NSExpression::expressionForKeyPathFromOperand(path, base));
  }

  // One key of a path; after a dot any word is a key, reserved or not.
  QString keyComponent(bool afterDot) {
    const Token t = take();
    if (t.kind == TokenKind::Identifier && (afterDot || t.escaped || !isPredicateReservedWord(t.text))) return t.text;
    fail(t.position, QStringLiteral("expected a key"));
  }

  QString keyPathRest(QString path) {
    while (isPunct(".") && peek(1).kind == TokenKind::Identifier) {
      take();
      path += u'.' + keyComponent(true);
    }
    return path;
  }

  std::vector<Ref<NSExpression>> expressionList(const char* close) {
    std::vector<Ref<NSExpression>> items;
    if (acceptPunct(close)) return items;
    for (;;) {
      const qsizetype position = peek().position;
      items.push_back(requireExpression(orUnit(), position));
      if (acceptPunct(close)) return items;
      expectPunct(",");
    }
  }

  Unit primaryUnit() {
    const Token& t = peek();
    switch (t.kind) {
      case TokenKind::End: fail(t.position, QStringLiteral("unexpected end of the format"));
      case TokenKind::Number:
      case TokenKind::Value: return expressionUnit(constant(take().value));
      case TokenKind::String: return expressionUnit(constant(Id(take().text)));
      case TokenKind::Variable: return expressionUnit(NSExpression::expressionForVariable(take().text));
      case TokenKind::KeyPath: return expressionUnit(NSExpression::expressionForKeyPath(take().text));
      case TokenKind::Selector: return functionCall(take());
      case TokenKind::Punct: return punctuationPrimary();
      case TokenKind::Identifier: break;
    }
    if (peek().escaped) return expressionUnit(NSExpression::expressionForKeyPath(keyPathRest(keyComponent(false))));
    if (acceptKeyword("TRUE") || acceptKeyword("YES")) return expressionUnit(constant(NSNumber::yes()));
    if (acceptKeyword("FALSE") || acceptKeyword("NO")) return expressionUnit(constant(NSNumber::no()));
    if (acceptKeyword("NULL") || acceptKeyword("NIL")) return expressionUnit(constant(nullptr));
    if (acceptKeyword("SELF")) return expressionUnit(NSExpression::expressionForEvaluatedObject());
    if (isPunct("(", 1)) {
      if (isKeyword("SUBQUERY")) return subquery();
      if (isKeyword("TERNARY")) return ternary();
      if (isKeyword("CAST")) return cast();
      if (isKeyword("FUNCTION")) return customFunction();
      if (!isPredicateReservedWord(peek().text)) return functionCall(take());
    }
    return expressionUnit(NSExpression::expressionForKeyPath(keyPathRest(keyComponent(false))));
  }

  Unit punctuationPrimary() {
    DepthGuard guard(*this);
    if (acceptPunct("(")) {
      Unit inner = orUnit();
      expectPunct(")");
      return inner;
    }
    if (acceptPunct("{")) return expressionUnit(NSExpression::expressionForAggregate(expressionList("}")));
    fail(peek().position, QStringLiteral("unexpected '%1'").arg(peek().text));
  }

  // name(arguments) or selector:(arguments): the built-in functions.
  Unit functionCall(const Token& name) {
    DepthGuard guard(*this);
    expectPunct("(");
    std::vector<Ref<NSExpression>> arguments = expressionList(")");
    QString selector = name.text;
    if (name.kind == TokenKind::Identifier && selector.compare(u"now"_qs, Qt::CaseInsensitive) == 0) {
      selector = u"now"_qs;
    } else if (name.kind == TokenKind::Identifier && !arguments.empty()) {
      selector += u':';  // sum(x) is sum:(x); random() has no arguments and no colon
    }
    try {
      return expressionUnit(NSExpression::expressionForFunctionArguments(selector, std::move(arguments)));
    } catch (const HB::ExceptionBox& e) {
      fail(name.position, e.reason());
    }
  }

  // FUNCTION(receiver, 'selector', arguments…)
  Unit customFunction() {
    const Token name = take();
    DepthGuard guard(*this);
    expectPunct("(");
    std::vector<Ref<NSExpression>> items = expressionList(")");
    if (items.size() < 2 || items[1]->expressionType() != NSConstantValueExpressionType ||
        !HB::detail::isString(items[1]->constantValue())) {
      fail(name.position, QStringLiteral("FUNCTION needs a receiver and a selector string"));
    }
    const QString selector = HB::detail::unboxString(items[1]->constantValue());
    std::vector<Ref<NSExpression>> arguments(items.begin() + 2, items.end());
    if (NSSelectorFromString(selector)->colonCount != int(arguments.size())) {
      fail(name.position, QStringLiteral("the selector %1 does not take %2 arguments").arg(selector).arg(arguments.size()));
    }
    return expressionUnit(NSExpression::expressionForFunctionSelectorArguments(items[0], selector, std::move(arguments)));
  }

  // SUBQUERY(collection, $variable, predicate)
  Unit subquery() {
    const Token name = take();
    DepthGuard guard(*this);
    expectPunct("(");
    const qsizetype position = peek().position;
    const Ref<NSExpression> collection = requireExpression(orUnit(), position);
    expectPunct(",");
    const Token variable = take();
    if (variable.kind != TokenKind::Variable) fail(variable.position, QStringLiteral("SUBQUERY needs a $variable"));
    expectPunct(",");
    const qsizetype predicatePosition = peek().position;
    const Ref<NSPredicate> predicate = requirePredicate(orUnit(), predicatePosition);
    expectPunct(")");
    return expressionUnit(NSExpression::expressionForSubqueryUsingIteratorVariablePredicate(collection, variable.text, predicate));
  }

  // TERNARY(predicate, true expression, false expression)
  Unit ternary() {
    take();
    DepthGuard guard(*this);
    expectPunct("(");
    const qsizetype position = peek().position;
    const Ref<NSPredicate> predicate = requirePredicate(orUnit(), position);
    expectPunct(",");
    const qsizetype truePosition = peek().position;
    const Ref<NSExpression> whenTrue = requireExpression(orUnit(), truePosition);
    expectPunct(",");
    const qsizetype falsePosition = peek().position;
    const Ref<NSExpression> whenFalse = requireExpression(orUnit(), falsePosition);
    expectPunct(")");
    return expressionUnit(NSExpression::expressionForConditionalTrueExpressionFalseExpression(predicate, whenTrue, whenFalse));
  }

  // CAST(value, "NSDate" | "NSNumber" | "NSString"): constants convert now, anything else
  // when evaluated (castObject:toType:).
  Unit cast() {
    const Token name = take();
    DepthGuard guard(*this);
    expectPunct("(");
    std::vector<Ref<NSExpression>> items = expressionList(")");
    if (items.size() != 2 || items[1]->expressionType() != NSConstantValueExpressionType ||
        !HB::detail::isString(items[1]->constantValue())) {
      fail(name.position, QStringLiteral("CAST needs a value and a class name string"));
    }
    const Ref<NSExpression> function = NSExpression::expressionForFunctionArguments(u"castObject:toType:"_qs, std::move(items));
    const QString type = HB::detail::unboxString(function->arguments()[1]->constantValue());
    const bool foldable = type == u"NSDate"_qs || type == u"NSNumber"_qs || type == u"NSString"_qs;
    if (!foldable || function->arguments()[0]->expressionType() != NSConstantValueExpressionType) return expressionUnit(function);
    // A constant casts now, so CAST(123, "NSDate") is a date constant, as the writer spells one.
    try {
      return expressionUnit(constant(function->expressionValueWithObjectContext(nullptr, nullptr)));
    } catch (const HB::ExceptionBox& e) {
      fail(name.position, e.reason());
    }
  }

  std::vector<Token> tokens_;
  size_t index_ = 0;
  int depth_ = 0;
};

[[noreturn]] void raiseParseFailure(const QString& format, const ParseFailure& failure) {
  NSException::raise(NSInvalidArgumentException, QStringLiteral("Unable to parse the format string \"%1\" at position %2: %3")
                                                     .arg(format)
                                                     .arg(failure.position)
                                                     .arg(failure.message));
}

}  // namespace

bool isPredicateReservedWord(const QString& word) { return reservedWords().count(word.toUpper()) != 0; }

Ref<NSPredicate> parsePredicateFormat(const QString& format, const PredicateArguments& arguments) {
  try {
    Lexer lexer(format, arguments);
    return Parser(lexer.tokens()).parseWholePredicate();
  } catch (const ParseFailure& failure) {
    raiseParseFailure(format, failure);
  }
}

Ref<NSExpression> parseExpressionFormat(const QString& format, const PredicateArguments& arguments) {
  try {
    Lexer lexer(format, arguments);
    return Parser(lexer.tokens()).parseWholeExpression();
  } catch (const ParseFailure& failure) {
    raiseParseFailure(format, failure);
  }
}

QString quotedPredicateString(const QString& string) {
  QString out;
  out.reserve(string.size() + 2);
  out += u'"';
  for (QChar c : string) {
    switch (c.unicode()) {
      case '"': out += u"\\\""_qs; break;
      case '\\': out += u"\\\\"_qs; break;
      case '\n': out += u"\\n"_qs; break;
      case '\r': out += u"\\r"_qs; break;
      case '\t': out += u"\\t"_qs; break;
      default:
        if (c.unicode() < 0x20) {
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

QString escapedPredicateKeyPath(const QString& keyPath) {
  QStringList parts = keyPath.split(u'.');
  // Only the first key needs escaping: the parser takes any word after a dot as a key.
  if (!parts.isEmpty() && isPredicateReservedWord(parts.first())) parts.first().prepend(u'#');
  return parts.join(u'.');
}

}  // namespace HB::detail
