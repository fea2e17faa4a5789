#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace drovelin::platform {

enum class TextEncoding { Windows1252, Utf8Bom, Utf16LE, Utf16BE };

struct TextFileContent {
  std::vector<std::string> lines;  // UTF-8, without line ends
  TextEncoding encoding = TextEncoding::Windows1252;
};

// Loads a text file: a UTF-8 or UTF-16 byte-order mark selects that encoding, Windows-1252
// otherwise; lines may end in CR LF, LF or CR. Throws IoError naming the path.
TextFileContent loadTextFile(const std::filesystem::path& path);

// Saves lines, each ended by CR LF. Windows-1252 text that holds a character the code page
// cannot represent is saved as UTF-8 with a byte-order mark instead, so nothing is lost.
// Written whole to a temporary name beside the target and renamed over it when complete.
void saveTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                  TextEncoding encoding = TextEncoding::Windows1252);

// Writes `bytes` to a temporary file in the target's folder and renames it over the target
// only when everything was written; a failure leaves any previous file untouched and throws
// IoError naming the target.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Conversions between UTF-8 and Windows-1252; `ok` is false when a character had no place.
std::string utf8ToWindows1252(std::string_view utf8, bool* ok = nullptr);
std::string windows1252ToUtf8(std::string_view bytes);

}  // namespace drovelin::platform
