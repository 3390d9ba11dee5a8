// HBAscii85: the examples of the format, truncation, short and malformed groups, and that
// decoding never reads or writes outside the given text and buffer.
#include "HBFoundation/Extensions/HBAscii85.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

std::string encode(const std::vector<uint8_t>& bytes, size_t size) {
  std::vector<char> out(size + 1, '#');  // one guard character past the buffer
  static const uint8_t none = 0;  // an empty vector's data() may be null, which means "no bytes"
  encode_asc85(out.data(), size, bytes.empty() ? &none : bytes.data(), bytes.size());
  EXPECT_EQ(out[size], '#') << "wrote past the buffer";
  return std::string(out.data());
}

TEST(HBAscii85, EncodesTheFormatsExamples) {
  EXPECT_EQ(std::strlen(get_alphabet_a85()), 85u);
  EXPECT_EQ(encode({0, 0, 0, 0}, 32), ".");
  EXPECT_EQ(encode({0, 0, 0, 1}, 32), "00001");
  EXPECT_EQ(encode({0xFF}, 32).size(), 2u);
  EXPECT_EQ(encode({}, 32), "");
  EXPECT_EQ(pack_a85(0), ".");
  EXPECT_EQ(pack_a85e(0), "00000");
  EXPECT_EQ(pack_a85(UINT32_MAX), "|NsC0");
  EXPECT_EQ(unpack_a85("|NsC0"), UINT32_MAX);
  EXPECT_EQ(unpack_a85("."), 0u);
}

TEST(HBAscii85, MarksTruncationWhenTheRoomRunsOut) {
  const std::vector<uint8_t> eight{1, 2, 3, 4, 5, 6, 7, 8};
  const std::string whole = encode(eight, 32);
  ASSERT_EQ(whole.size(), 10u);
  EXPECT_EQ(encode(eight, 8), whole.substr(0, 5) + "/");
  // No room left after the first group: "/" replaces its last character.
  EXPECT_EQ(encode(eight, 6), whole.substr(0, 4) + "/");
  EXPECT_EQ(encode({1, 2}, 3), "/");  // a final group of 3 digits does not fit in 2
  EXPECT_EQ(encode(eight, 1), "");
  char untouched = 'x';
  encode_asc85(&untouched, 0, eight.data(), eight.size());
  EXPECT_EQ(untouched, 'x');
  encode_asc85(nullptr, 10, eight.data(), eight.size());  // nothing to write into
  encode_asc85(&untouched, 1, nullptr, 4);                 // no bytes: nothing written
  EXPECT_EQ(untouched, 'x');
}

TEST(HBAscii85, RoundTripsEveryLength) {
  std::mt19937 random(7);
  for (size_t length = 0; length <= 21; ++length) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes) b = uint8_t(random());
    if (length >= 8) std::fill(bytes.begin() + 4, bytes.begin() + 8, 0);  // a zero group
    const std::string text = encode(bytes, 64);
    std::vector<uint8_t> decoded(length + 8, 0xAA);
    const int64_t written = decode_asc85(decoded.data(), decoded.size(), text);
    ASSERT_EQ(written, int64_t(length));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), decoded.begin()));
    EXPECT_EQ(decoded[length], 0xAA);
  }
}

TEST(HBAscii85, DecodingStaysInsideTextAndBuffer) {
  uint8_t out[16];
  EXPECT_EQ(decode_asc85(out, sizeof out, "000010"), -1);  // a last group of one digit
  EXPECT_EQ(decode_asc85(nullptr, 4, "00001"), -1);
  EXPECT_EQ(decode_asc85(out, 0, "00001"), -1);
  EXPECT_EQ(decode_asc85(out, sizeof out, std::string_view()), -1);
  EXPECT_EQ(decode_asc85(out, sizeof out, ""), 0);
  // The room ends the decoding: two bytes of a four-byte group, then of a zero group.
  uint8_t small[3] = {9, 9, 9};
  EXPECT_EQ(decode_asc85(small, 2, "|NsC0"), 2);
  EXPECT_EQ(small[2], 9);
  EXPECT_EQ(decode_asc85(small, 2, "..."), 2);
  // Characters that are no digits read as 0, high bytes by their low 7 bits.
  EXPECT_EQ(decode_asc85(out, sizeof out, " \x80\xff\"'"), 4);
  // A group of digits past 2^32 - 1 wraps, never reaching outside.
  EXPECT_EQ(decode_asc85(out, sizeof out, "~~~~~"), 4);
  std::string embeddedNul("00\0001", 5);
  EXPECT_EQ(decode_asc85(out, sizeof out, embeddedNul), 4);
}

TEST(HBAscii85, PartialDecodingStopsBeforeShortGroups) {
  uint8_t out[32];
  size_t used = 99;
  EXPECT_EQ(decode_asc85x(out, sizeof out, "00001.000", &used), 8);
  EXPECT_EQ(used, 6u);  // the short group "000" waits
  EXPECT_EQ(decode_asc85x(out, 8, "0000100001", &used), 4);  // more than four bytes of room only
  EXPECT_EQ(used, 5u);
  EXPECT_EQ(decode_asc85x(nullptr, 8, "00001", &used), -1);
  size_t count = 9;
  EXPECT_EQ(unpack_a85x("", &count), 0u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(unpack_a85x("00", &count), 84u * 85 * 85 + 84 * 85 + 84);
  EXPECT_EQ(count, 2u);
  // A short group keeps only the bytes it stands for: "00" is one byte, 0x00.
  EXPECT_EQ(unpack_a85("00"), 0u);
  EXPECT_EQ(unpack_a85(pack_a85e(0xAB000000).substr(0, 2)), 0xABu);
}

}  // namespace
