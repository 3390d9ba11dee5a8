// HBAscii85: encoding and decoding; every read stays inside the given text and buffer.
#include "HBFoundation/Extensions/HBAscii85.h"

#include <algorithm>
#include <array>

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%&()*+-;<=>?@^_`{|}~";
static_assert(sizeof(kAlphabet) == 86, "85 digits and the NUL");

// Digit values by the character's low 7 bits; characters that are no digits read as 0.
constexpr std::array<uint8_t, 128> kValues = [] {
  std::array<uint8_t, 128> values{};
  for (uint8_t i = 0; i < 85; ++i) values[uint8_t(kAlphabet[i])] = i;
  return values;
}();

uint32_t digitValue(char c) { return kValues[uint8_t(c) & 0x7F]; }

// Five digits, the missing ones taken as 84; computed in 64 bits, wrapping like the
// 32-bit arithmetic of the format.
uint32_t paddedValue(std::string_view digits) {
  uint64_t value = 0;
  for (size_t i = 0; i < 5; ++i) value = value * 85 + (i < digits.size() ? digitValue(digits[i]) : 84);
  return uint32_t(value);
}

}  // namespace

const char* get_alphabet_a85() { return kAlphabet; }

std::string pack_a85e(uint32_t value) {
  std::string digits(5, '0');
  for (int i = 4; i >= 0; --i) {
    digits[size_t(i)] = kAlphabet[value % 85];
    value /= 85;
  }
  return digits;
}

std::string pack_a85(uint32_t value) { return value == 0 ? std::string(".") : pack_a85e(value); }

uint32_t unpack_a85x(std::string_view text, size_t* used) {
  const size_t count = std::min<size_t>(text.size(), 5);
  if (used) *used = count;
  if (count == 0) return 0;
  return paddedValue(text.substr(0, count));
}

uint32_t unpack_a85(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == '.') return 0;
  size_t count = 0;
  const uint32_t value = unpack_a85x(text, &count);
  // k digits stand for k - 1 bytes, the top ones of the padded value.
  return count >= 5 ? value : (count <= 1 ? 0 : value >> (8 * (5 - count)));
}

void encode_asc85(char* out, size_t size, const uint8_t* bytes, size_t count) {
  if (!out || !bytes || size == 0) return;
  size_t room = size - 1;  // one character stays for the NUL
  size_t written = 0, read = 0;
  while (count - read >= 4 && room > 4) {
    const uint32_t value = uint32_t(bytes[read]) << 24 | uint32_t(bytes[read + 1]) << 16 |
                           uint32_t(bytes[read + 2]) << 8 | uint32_t(bytes[read + 3]);
    read += 4;
    const std::string digits = pack_a85(value);
    digits.copy(out + written, digits.size());
    written += digits.size();
    room -= digits.size();
  }
  const size_t left = count - read;
  if (left == 0) {
    out[written] = '\0';
    return;
  }
  if (left <= 3 && room > left) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | (i < left ? bytes[read + i] : 0);
    pack_a85e(value).copy(out + written, left + 1);
    written += left + 1;
    out[written] = '\0';
    return;
  }
  // The room ran out: "/" marks the truncation.
  if (room == 0) {
    if (written > 0) out[written - 1] = '/';
  } else {
    out[written++] = '/';
  }
  out[written] = '\0';
}

int64_t decode_asc85(uint8_t* out, size_t size, std::string_view text) {
  if (!out || size == 0 || !text.data()) return -1;
  size_t written = 0, pos = 0;
  while (pos < text.size() && written < size) {
    if (text[pos] == '.') {
      for (size_t i = 0; i < 4 && written < size; ++i) out[written++] = 0;
      ++pos;
      continue;
    }
    const size_t count = std::min<size_t>(text.size() - pos, 5);
    if (count == 1) return -1;
    const uint32_t value = paddedValue(text.substr(pos, count));
    for (size_t i = 0; i < count - 1 && written < size; ++i) out[written++] = uint8_t(value >> (24 - 8 * i));
    pos += count;
  }
  return int64_t(written);
}

int64_t decode_asc85x(uint8_t* out, size_t size, std::string_view text, size_t* used) {
  if (used) *used = 0;
  if (!out || size == 0 || !text.data()) return -1;
  size_t written = 0, pos = 0;
  while (pos < text.size() && size - written > 4) {
    if (text[pos] == '.') {
      for (size_t i = 0; i < 4; ++i) out[written++] = 0;
      ++pos;
      continue;
    }
    if (text.size() - pos < 5) break;  // a short group waits for more text
    const uint32_t value = paddedValue(text.substr(pos, 5));
    for (size_t i = 0; i < 4; ++i) out[written++] = uint8_t(value >> (24 - 8 * i));
    pos += 5;
  }
  if (used) *used = pos;
  return int64_t(written);
}
