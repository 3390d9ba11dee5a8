// HBDefines: small macros shared by every layer: option operators and string constants.
#pragma once

#include <QString>

#include <string>
#include <type_traits>

// Bitwise operators for an unscoped option enumeration, which keeps any value.
#define HB_OPTIONS_OPERATORS(Type)                                                              \
  constexpr Type operator|(Type a, Type b) {                                                     \
    return Type(std::underlying_type_t<Type>(a) | std::underlying_type_t<Type>(b));              \
  }                                                                                              \
  constexpr Type operator&(Type a, Type b) {                                                     \
    return Type(std::underlying_type_t<Type>(a) & std::underlying_type_t<Type>(b));              \
  }                                                                                              \
  constexpr Type operator~(Type a) { return Type(~std::underlying_type_t<Type>(a)); }            \
  constexpr Type& operator|=(Type& a, Type b) { return a = a | b; }                              \
  constexpr Type& operator&=(Type& a, Type b) { return a = a & b; }

// An exported string constant: a constexpr UTF-16 literal that becomes a QString (through
// QString::fromRawData, without copying) where it is used. Being constexpr, it has no
// initialisation order, so static initialisers in other files may read it.
struct HBStringConstant {
  const char16_t* text;
  qsizetype length;
  operator QString() const { return QString::fromRawData(reinterpret_cast<const QChar*>(text), length); }
  QString string() const { return *this; }
  friend bool operator==(const HBStringConstant& a, const QString& b) { return a.string() == b; }
  friend bool operator==(const QString& a, const HBStringConstant& b) { return a == b.string(); }
  friend bool operator!=(const HBStringConstant& a, const QString& b) { return a.string() != b; }
  friend bool operator!=(const QString& a, const HBStringConstant& b) { return a != b.string(); }
};

#define HB_STRING_CONSTANT(Name, value) \
  inline constexpr HBStringConstant Name{u"" value, std::char_traits<char16_t>::length(u"" value)}
