/*
 * Converts bytes to Base64 text and back with the standard alphabet. Encoding first builds one
 * unbroken string and then splits it into 76-character lines joined by CR LF. Decoding looks each
 * character up in a 256-entry table built from the alphabet at compile time, where -1 marks
 * characters outside the alphabet. It gathers 6-bit values into 24-bit groups and emits three
 * bytes per group, finishing any partial group at the end.
 */
#include "platform/Base64.h"

#include <array>
#include <stdexcept>

namespace drovelin::platform {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kCharactersPerLine = 76;
constexpr std::int8_t kNotInAlphabet = -1;

// Computed at compile time, so decoding needs no setup.
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kDecodeTable = makeDecodeTable();

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string encodeWithoutBreaks(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form a 24-bit group that is read as four 6-bit indices, highest first: 0x4D 0x61
    // 0x6E gives 0x4D616E, that is 19, 22, 5 and 46, which is "TWFu".
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(group >> shift) & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One leftover byte gives two characters and "==", two give three characters and "=": the
    // single byte 0x4D gives indices 19 and 16, which is "TQ==".
    const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text += kAlphabet[(group >> 18) & 0x3F];
    text += kAlphabet[(group >> 12) & 0x3F];
    text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    text += '=';
  }
  return text;
}

}  // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
  const std::string flat = encodeWithoutBreaks(bytes);
  std::string text;
  // Two extra characters for each CR LF.
  text.reserve(flat.size() + flat.size() / kCharactersPerLine * 2);
  for (std::size_t at = 0; at < flat.size(); at += kCharactersPerLine) {
    // The break goes only between lines, so the text never ends with CR LF.
    if (at > 0) text += "\r\n";
    text.append(flat, at, kCharactersPerLine);
  }
  return text;
}

std::vector<std::uint8_t> base64Decode(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int sextets = 0;
  int padding = 0;
  for (const char c : text) {
    if (isWhiteSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const std::int8_t value = kDecodeTable[static_cast<unsigned char>(c)];
    // A letter after any "=" is rejected, so padding can only close the text.
    if (value == kNotInAlphabet || padding > 0) {
      throw std::invalid_argument(std::string("Base64: unexpected character '") + c + "'");
    }
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++sextets == 4) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      sextets = 0;
    }
  }
  // A single leftover 6-bit value cannot form a whole byte.
  if (sextets == 1 || padding > 2) throw std::invalid_argument("Base64: truncated text");
  // Two leftover values hold 12 bits and yield one byte (shift 4). Three hold 18 bits and yield
  // two bytes, shifted by 10 and then 2. The casts keep only the low eight bits.
  if (sextets >= 2) bytes.push_back(static_cast<std::uint8_t>(group >> (6 * sextets - 8)));
  if (sextets == 3) bytes.push_back(static_cast<std::uint8_t>(group >> 2));
  return bytes;
}

}  // namespace drovelin::platform
