// HBAscii85: the system's Ascii85 coder: the alphabet of RFC 1924 in value order, big-endian
// groups of four bytes as five digits, "." for a zero group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "0…9A…Za…z!#$%&()*+-;<=>?@^_`{|}~": the 85 digits in value order.
const char* get_alphabet_a85();
// "." for 0, else the five digits.
std::string pack_a85(uint32_t value);
// Always the five digits (the final group of an encoding).
std::string pack_a85e(uint32_t value);
// "." gives 0; else the value of up to five digits; a shorter group is padded with the
// digit 84 and shifted so that only the bytes it stands for remain. "" gives 0.
uint32_t unpack_a85(std::string_view text);
// Up to five digits padded with the digit 84, not shifted; *used (may be nullptr) is the
// count of digits read, 0 for "".
uint32_t unpack_a85x(std::string_view text, size_t* used);

// Writes the NUL-terminated text of `count` bytes into `out` (size characters, the NUL
// among them); nothing for a null buffer, null bytes or size 0. When the room runs out the
// text ends with "/".
void encode_asc85(char* out, size_t size, const uint8_t* bytes, size_t count);
// Decodes into `out` until the text ends or the room is used up; the number of bytes
// written, or -1 for a null buffer, size 0, a null text or a final group of one digit.
// Characters that are no digits count as 0; a group past 2^32 - 1 wraps.
int64_t decode_asc85(uint8_t* out, size_t size, std::string_view text);
// Decodes whole groups and "." only, while more than four bytes of room are left, stopping
// before a short group or at the end; *used (may be nullptr) is the count of characters
// read. -1 for a null buffer, size 0 or a null text.
int64_t decode_asc85x(uint8_t* out, size_t size, std::string_view text, size_t* used);
