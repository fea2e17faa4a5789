/*
 * Tests base64Encode and base64Decode on the standard padded vectors, on the line breaks the
 * encoder inserts, on round trips of every byte value, on white space in the input to decoding,
 * and on malformed text, which decoding rejects with invalid_argument.
 */
#include "platform/Base64.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace drovelin::platform {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// A repeatable run of varied byte values: each is i * 37 + 11 cut to eight bits.
std::vector<std::uint8_t> countingBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

TEST(Base64, EncodesTheStandardVectors) {
  const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(bytesOf(c.plain)), c.encoded) << c.plain;
    EXPECT_EQ(base64Decode(c.encoded), bytesOf(c.plain)) << c.encoded;
  }
}

// Three bytes give four characters, so 57 bytes fill one line of 76 exactly. 100 bytes give 136
// characters, split as 76 and 60. 115 bytes give 156, split as 76, 76 and 4. Lines are joined by
// CRLF with none at the end.
TEST(Base64, BreaksLinesAfter76Characters) {
  const struct {
    std::size_t byteCount;
    std::vector<std::size_t> lineLengths;
  } cases[] = {
      {100, {76, 60}},
      {57, {76}},
      {114, {76, 76}},
      {115, {76, 76, 4}},
  };
  for (const auto& c : cases) {
    const std::string text = base64Encode(countingBytes(c.byteCount));
    std::vector<std::size_t> lengths;
    // Splits the text at each CRLF and records the length of every piece, the last running to the
    // end of the text.
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find("\r\n", start);
      lengths.push_back((end == std::string::npos ? text.size() : end) - start);
      if (end == std::string::npos) break;
      start = end + 2;
    }
    EXPECT_EQ(lengths, c.lineLengths) << c.byteCount << " bytes";
  }
}

TEST(Base64, RoundTripsAllByteValuesThroughLineBreaks) {
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
  EXPECT_EQ(base64Decode(base64Encode(countingBytes(100))), countingBytes(100));
}

TEST(Base64, DecodingIgnoresWhiteSpace) {
  EXPECT_EQ(base64Decode(" Zm9v\r\n YmFy \t\n"), bytesOf("foobar"));
  // White space is skipped even between the data and its padding.
  EXPECT_EQ(base64Decode("Zm9vYg\r\n=="), bytesOf("foob"));
}

TEST(Base64, RejectsForeignCharactersAndTruncatedText) {
  // A character outside the alphabet, padding in the middle, lengths not a multiple of four once
  // decoded, and one padding character too many.
  for (const char* text : {"Zm9v!", "Zm=9v", "Z", "Zm9vY", "Zg==="}) {
    EXPECT_THROW(base64Decode(text), std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace drovelin::platform
