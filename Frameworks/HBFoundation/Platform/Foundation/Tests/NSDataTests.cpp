// NSData and NSMutableData: the printed form at its length limits, equality across the two,
// copies that do not share changes, range checks, and QByteArray crossing as NSData.
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableData.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// A holder of bytes reached by name, as an archiver or KVC reaches a model's data.
class TestAttachment : public NSObject {
  HB_OBJECT(TestAttachment, NSObject)
public:
  QByteArray contents() const { return contents_; }
  void setContents(const QByteArray& contents) { contents_ = contents; }
  QByteArray reversedData(const QByteArray& data) {
    QByteArray reversed = data;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
  }

protected:
  TestAttachment() = default;

private:
  QByteArray contents_;
};

}  // namespace

HB_IMPLEMENT_CLASS(TestAttachment, NSObject) {
  b.property("contents", &TestAttachment::contents, &TestAttachment::setContents);
  HB_METHOD(b, "reversedData:", TestAttachment, reversedData);
}

namespace {

QByteArray counting(int n) {
  QByteArray bytes;
  for (int i = 0; i < n; ++i) bytes.append(char(i));
  return bytes;
}

using HB::Testing::raisedName;

TEST(NSData, DescriptionShowsShortDataWholeAndLongDataByItsEnds) {
  struct Row {
    const char* name;
    QByteArray bytes;
    const char* description;
  };
  const Row rows[] = {
      {"empty", QByteArray(""), "{length = 0, bytes = 0x}"},
      {"short", QByteArray("\x01\x02\xff", 3), "{length = 3, bytes = 0x0102ff}"},
      {"24 bytes, the longest printed whole", counting(24),
       "{length = 24, bytes = 0x000102030405060708090a0b0c0d0e0f1011121314151617}"},
      {"25 bytes: first 16, last 8", counting(25),
       "{length = 25, bytes = 0x00010203 04050607 08090a0b 0c0d0e0f ... 11121314 15161718 }"},
      {"32 bytes", counting(32),
       "{length = 32, bytes = 0x00010203 04050607 08090a0b 0c0d0e0f ... 18191a1b 1c1d1e1f }"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NSData::dataWithData(row.bytes)->description().toStdString(), row.description);
    EXPECT_EQ(NSMutableData::dataWithData(row.bytes)->description().toStdString(), row.description);
  }
}

TEST(NSData, EqualityAndHashByBytesAcrossMutability) {
  struct Row {
    const char* name;
    Id a, b;
    bool equal;
  };
  const QByteArray withZero("a\0b", 3);
  const Row rows[] = {
      {"immutable and mutable", NSData::dataWithData("abc"), NSMutableData::dataWithData("abc"), true},
      {"bytes after a zero count", NSData::dataWithData(withZero), NSData::dataWithData(QByteArray("a\0c", 3)),
       false},
      {"prefix", NSData::dataWithData("ab"), NSData::dataWithData("abc"), false},
      {"empty, made two ways", NSData::dataWithBytesLength(nullptr, 0), NSMutableData::dataWithCapacity(16), true},
      {"data is not a string of the same text", NSData::dataWithData("abc"), Id(u"abc"_qs), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.a->isEqual(row.b.get()), row.equal);
    EXPECT_EQ(row.b->isEqual(row.a.get()), row.equal);
    if (row.equal) {
      EXPECT_EQ(row.a->hash(), row.b->hash());
    }
  }
  EXPECT_TRUE(NSData::dataWithData(withZero)->isEqualToData(withZero));
  EXPECT_FALSE(NSData::dataWithData("")->isEqualToData(QByteArray()));  // nil is no data
}

TEST(NSData, CopiesDoNotShareLaterChanges) {
  const Ref<NSData> data = NSData::dataWithData("abc");
  EXPECT_EQ(data->copy(), Id(data));

  const Ref<NSMutableData> mutableCopy = data->mutableCopy().as<NSMutableData>();
  ASSERT_TRUE(mutableCopy);
  mutableCopy->appendData("d");
  EXPECT_EQ(data->data(), "abc");

  const Id snapshot = mutableCopy->copy();
  EXPECT_FALSE(snapshot.as<NSMutableData>());  // the copy of mutable data is immutable
  mutableCopy->mutableData()[0] = 'X';
  EXPECT_EQ(snapshot.as<NSData>()->data(), "abcd");
  EXPECT_EQ(mutableCopy->data(), "Xbcd");
}

TEST(NSData, SubdataChecksTheWholeRange) {
  const Ref<NSData> data = NSData::dataWithData("hello");
  EXPECT_EQ(data->subdataWithRange({1, 3}), "ell");
  const QByteArray atEnd = data->subdataWithRange({5, 0});
  EXPECT_TRUE(atEnd.isEmpty());
  EXPECT_FALSE(atEnd.isNull());  // empty data, not nil
  char buffer[8] = {};
  data->getBytesRange(buffer, {2, 3});
  EXPECT_EQ(QByteArray(buffer), "llo");
  std::fill(std::begin(buffer), std::end(buffer), '#');
  data->getBytesLength(buffer, 100);  // copies no more than there is
  EXPECT_EQ(QByteArray(buffer, 8), "hello###");

  struct Row {
    const char* name;
    NSRange range;
  };
  const Row rows[] = {
      {"one past the end", {5, 1}},
      {"starting past the end", {6, 0}},
      {"length that wraps around", {2, UINT64_MAX}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(raisedName([&] { data->subdataWithRange(row.range); }), NSRangeException);
    EXPECT_EQ(raisedName([&] { data->getBytesRange(buffer, row.range); }), NSRangeException);
  }
}

TEST(NSMutableData, WritesPastTheEndGrowWithZeros) {
  const Ref<NSMutableData> data = NSMutableData::dataWithLength(3);
  EXPECT_EQ(data->data(), QByteArray(3, '\0'));
  data->replaceBytesInRangeWithBytes({2, 3}, "xyz");
  EXPECT_EQ(data->data(), QByteArray("\0\0xyz", 5));
  data->resetBytesInRange({4, 3});
  EXPECT_EQ(data->data(), QByteArray("\0\0xy\0\0\0", 7));
  data->setLength(2);
  data->increaseLengthBy(2);
  EXPECT_EQ(data->data(), QByteArray(4, '\0'));  // shrinking forgets: regrown bytes are zeros again
}

TEST(NSMutableData, ReplacingWithAnotherLengthResizes) {
  struct Row {
    const char* name;
    NSRange range;
    const char* replacement;
    const char* result;
  };
  const Row rows[] = {
      {"shorter", {1, 3}, "X", "aXe"},
      {"longer", {1, 1}, "XYZ", "aXYZcde"},
      {"insert without removing", {5, 0}, "!", "abcde!"},
      {"range cut at the end", {3, 10}, "Z", "abcZ"},
      {"remove", {0, 2}, "", "cde"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSMutableData> data = NSMutableData::dataWithData("abcde");
    data->replaceBytesInRangeWithBytesLength(row.range, row.replacement, qstrlen(row.replacement));
    EXPECT_EQ(data->data().toStdString(), row.result);
  }
  // The replacement may come from the data itself.
  const Ref<NSMutableData> data = NSMutableData::dataWithData("abcde");
  data->replaceBytesInRangeWithBytesLength({0, 1}, data->bytes(), 5);
  EXPECT_EQ(data->data(), "abcdebcde");
}

TEST(NSMutableData, MutationsStartingPastTheEndRaise) {
  const Ref<NSMutableData> data = NSMutableData::dataWithData("abc");
  EXPECT_EQ(raisedName([&] { data->replaceBytesInRangeWithBytes({4, 1}, "x"); }), NSRangeException);
  EXPECT_EQ(raisedName([&] { data->replaceBytesInRangeWithBytesLength({4, 0}, "x", 1); }), NSRangeException);
  EXPECT_EQ(raisedName([&] { data->resetBytesInRange({4, 1}); }), NSRangeException);
  data->replaceBytesInRangeWithBytesLength({3, 0}, "d", 1);  // at the end is allowed: it appends
  EXPECT_EQ(data->data(), "abcd");
}

TEST(NSData, QByteArrayBoxesAsDataWithNullAsNil) {
  EXPECT_FALSE(NS::box(QByteArray()));
  const Id empty = NS::box(QByteArray(""));
  ASSERT_TRUE(empty.as<NSData>());
  EXPECT_EQ(empty.as<NSData>()->length(), 0u);
  const QByteArray binary("\0\x01\xff", 3);
  EXPECT_EQ(NS::unbox<QByteArray>(NS::box(binary)), binary);
  EXPECT_TRUE(NS::unbox<QByteArray>(Id()).isNull());
  EXPECT_FALSE(NS::unbox<QByteArray>(NS::box(QByteArray(""))).isNull());
#ifdef HB_DEBUG_CHECKS
  EXPECT_EQ(raisedName([] { NS::unbox<QByteArray>(Id(u"text"_qs)); }), NSInternalInconsistencyException);
#else
  EXPECT_TRUE(NS::unbox<QByteArray>(Id(u"text"_qs)).isNull());
#endif
}

TEST(NSData, QByteArrayCrossesPerformAndPropertyRows) {
  const Ref<TestAttachment> attachment = TestAttachment::alloc();
  EXPECT_EQ(attachment->perform<QByteArray>(HB_SEL("reversedData:"), QByteArray("ab\0", 3)),
            QByteArray("\0ba", 3));

  const NSPropertyDescriptor* contents = TestAttachment::classObject()->propertyWithName(u"contents"_qs);
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->valueClassFn(), NSData::classObject());
  EXPECT_EQ(contents->scalarType, 0);
  contents->set(attachment.get(), NSData::dataWithData("xyz"));
  EXPECT_EQ(attachment->contents(), "xyz");
  EXPECT_TRUE(contents->get(attachment.get())->isEqual(NSData::dataWithData("xyz").get()));
  contents->set(attachment.get(), Id());
  EXPECT_TRUE(attachment->contents().isNull());
  EXPECT_FALSE(contents->get(attachment.get()));  // a null QByteArray reads back as nil
}

}  // namespace
