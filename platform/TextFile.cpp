/*
 * Loads and saves line-based text files, converting between the file's encoding and UTF-8 strings.
 * Loading reads all bytes, picks the encoding by byte-order mark (Windows-1252 when there is
 * none), decodes to UTF-8 and splits at CR, LF or CR LF; the encoding found is returned with the
 * lines so a save can write the same one. Saving joins the lines with CR LF, encodes them and
 * hands the bytes to AtomicFileWriter.
 */
#include "platform/TextFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "platform/AtomicFileWriter.h"
#include "platform/IoError.h"

namespace drovelin::platform {

namespace fs = std::filesystem;

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
// A value above every code point, used by nextCodePoint to signal bytes that are not well-formed
// UTF-8.
constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

// Code points of the bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves undefined (0 here)
// decode to the C1 control of the same number, as Windows itself does; so every byte
// sequence survives a load and save unchanged.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string systemMessage(int error) {
  return std::generic_category().message(error);
}

// Every caller here passes at most 0x10FFFF: decoded UTF-16, table entries or single bytes.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// The code point starting at `at`, advancing `at`; kInvalid (one byte consumed) when the bytes
// there are not well-formed UTF-8.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int continuation = 0;
  char32_t codePoint = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    continuation = 1, codePoint = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    continuation = 2, codePoint = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    continuation = 3, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    return kInvalid;
  }
  // A sequence cut off by the end of the text is invalid; `at` has only passed the lead byte, so
  // the caller resumes at the next byte.
  if (at + continuation > text.size()) return kInvalid;
  for (int i = 0; i < continuation; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if ((byte & 0xC0) != 0x80) return kInvalid;
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  // Overlong forms (such as C0 80 for U+0000), values past U+10FFFF and UTF-16 surrogates are
  // refused, so each accepted code point has exactly one encoding.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000))
    return kInvalid;
  at += continuation;
  return codePoint;
}

int windows1252ByteFor(char32_t codePoint) {
  // ASCII and 0xA0 to 0xFF are the same numbers in Windows-1252 and Unicode; only the 32 bytes
  // 0x80 to 0x9F need the table search, where an undefined slot matches its own C1 control.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    return static_cast<int>(codePoint);
  for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
    const char32_t mapped = kWindows1252High[i] ? kWindows1252High[i] : 0x80 + i;
    if (mapped == codePoint) return static_cast<int>(0x80 + i);
  }
  return -1;
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  auto unitAt = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char32_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unitAt(i);
    // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const char32_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate without its partner, or a high surrogate in the last unit, becomes U+FFFD.
    const bool lonelySurrogate = unit >= 0xD800 && unit < 0xE000;
    appendUtf8(out, lonelySurrogate ? kReplacementCharacter : unit);
  }
  if (bytes.size() % 2 != 0) appendUtf8(out, kReplacementCharacter);  // truncated last unit
  return out;
}

std::string utf8ToUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  auto appendUnit = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  for (std::size_t at = 0; at < text.size();) {
    char32_t codePoint = nextCodePoint(text, at);
    // Each malformed byte becomes one U+FFFD, since nextCodePoint consumes a single byte on
    // failure.
    if (codePoint == kInvalid) codePoint = kReplacementCharacter;
    // Code points above 0xFFFF are split into a pair: 0x1F600 minus 0x10000 is 0xF600, giving D800
    // + 0x3D = D83D and DC00 + 0x200 = DE00.
    if (codePoint >= 0x10000) {
      appendUnit(0xD800 + ((codePoint - 0x10000) >> 10));
      appendUnit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      appendUnit(codePoint);
    }
  }
  return out;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF counts as one line end, a lone CR or LF as one each: "a\r\n\nb" gives "a", "" and "b";
    // a final line end adds no empty line, and empty text gives no lines.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::string readWholeFile(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw IoError(path, "cannot open for reading: " + systemMessage(errno));
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(file);
  // errno is saved before fclose, which may overwrite it.
  const int error = errno;
  std::fclose(file);
  if (failed) throw IoError(path, "cannot read: " + systemMessage(error));
  return bytes;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  // Each line, the last one included, is followed by CR LF; the reserve uses that exact size.
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string encodeText(const std::string& utf8Text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Windows1252: {
      bool representable = true;
      std::string bytes = utf8ToWindows1252(utf8Text, &representable);
      // Text the code page cannot hold goes out as UTF-8 with a byte-order mark, which every
      // reader of these files recognises, rather than with substitute characters.
      if (representable) return bytes;
      return std::string(kUtf8Bom) + utf8Text;
    }
    case TextEncoding::Utf8Bom:
      return std::string(kUtf8Bom) + utf8Text;
    case TextEncoding::Utf16LE:
      return std::string(kUtf16LEBom) + utf8ToUtf16(utf8Text, false);
    case TextEncoding::Utf16BE:
      return std::string(kUtf16BEBom) + utf8ToUtf16(utf8Text, true);
  }
  // Reached only for a value outside the enumerators; the text then goes out unchanged.
  return utf8Text;
}

}  // namespace

std::string utf8ToWindows1252(std::string_view utf8, bool* ok) {
  std::string out;
  out.reserve(utf8.size());
  bool representable = true;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t codePoint = nextCodePoint(utf8, at);
    const int byte = codePoint == kInvalid ? -1 : windows1252ByteFor(codePoint);
    // Bytes that are not valid UTF-8 and code points without a Windows-1252 byte each become '?'
    // and clear the flag; ok may be null.
    if (byte < 0) representable = false;
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  if (ok) *ok = representable;
  return out;
}

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if (byte < 0xA0 && kWindows1252High[byte - 0x80] != 0) {
      appendUtf8(out, kWindows1252High[byte - 0x80]);
    } else {
      appendUtf8(out, byte);
    }
  }
  return out;
}

TextFileContent loadTextFile(const fs::path& path) {
  const std::string bytes = readWholeFile(path);
  const std::string_view view(bytes);
  TextFileContent content;
  // The UTF-8 mark is checked before the two UTF-16 ones, and each mark is removed before
  // decoding.
  if (view.starts_with(kUtf8Bom)) {
    content.encoding = TextEncoding::Utf8Bom;
    content.lines = splitLines(view.substr(kUtf8Bom.size()));
  } else if (view.starts_with(kUtf16LEBom)) {
    content.encoding = TextEncoding::Utf16LE;
    content.lines = splitLines(utf16ToUtf8(view.substr(2), false));
  } else if (view.starts_with(kUtf16BEBom)) {
    content.encoding = TextEncoding::Utf16BE;
    content.lines = splitLines(utf16ToUtf8(view.substr(2), true));
  } else {
    content.encoding = TextEncoding::Windows1252;
    content.lines = splitLines(windows1252ToUtf8(view));
  }
  return content;
}

void saveTextFile(const fs::path& path, const std::vector<std::string>& lines,
                  TextEncoding encoding) {
  // A Windows1252 save of text the code page cannot hold comes out with a UTF-8 mark, so loading
  // the file again reports Utf8Bom.
  writeFileAtomically(path, encodeText(joinLines(lines), encoding));
}

void writeFileAtomically(const fs::path& path, std::string_view bytes) {
  AtomicFileWriter file(path);
  file.write(bytes);
  file.commit();
}

}  // namespace drovelin::platform
