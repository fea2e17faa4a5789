/*
 * Tells what kind of file a path holds, in words, and checks files against the kind a command
 * expects. describeFile reads at most the first 4096 bytes and hands them to describeBytes, which
 * tries content signatures first and the file name only after that. kindWords supplies the words
 * for the known kinds. servesAs and requireFileKind compare a description with those words by
 * exact string equality, so changing any phrase in kKindNames changes what is accepted.
 */
#include "cli/FileKind.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"
#include "modeldata/FileNames.h"
#include "platform/AsciiCase.h"

namespace drovelin::cli {

namespace {

namespace fs = std::filesystem;

// This is enough for the tags near the start of a container or a text output; a tag lying beyond
// this prefix is not seen.
constexpr std::size_t kSniffedBytes = 4096;

struct KindName {
  tFileKind kind;
  const char* words;
};
// kindWords returns the empty string for a kind missing from this table, and no description equals
// that string, so such a kind would never be accepted.
constexpr KindName kKindNames[] = {
    {tFileKind::ModelHeader, "a model data header (ZDX)"},
    {tFileKind::FootprintHeader, "the footprint model data header of a run (VirtPart_*.ZDX)"},
    {tFileKind::LegacyHeader, "a legacy model data header (ZDI)"},
    {tFileKind::Project, "a project file (.tra)"},
    {tFileKind::TextOutput, "a text output of a run (*_packed.xml)"},
    {tFileKind::NetCdf, "a NetCDF file"},
};

// Reads up to kSniffedBytes and shrinks the buffer to what was actually read; a file that cannot
// be opened reads as nothing and is then described as an empty file.
std::string firstBytes(const std::string& aPath) {
  std::ifstream file(aPath, std::ios::binary);
  std::string bytes(kSniffedBytes, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

// The text between <aTag> and </aTag>, or empty.
std::string tagValue(std::string_view aText, const std::string& aTag) {
  const std::string open = "<" + aTag + ">";
  const auto start = aText.find(open);
  if (start == std::string_view::npos) return {};
  const auto from = start + open.size();
  const auto end = aText.find("</" + aTag + ">", from);
  if (end == std::string_view::npos) return {};
  std::string value(aText.substr(from, end - from));
  // Tag names match in exact letter case, so filetype and fileType are different tags. Only spaces
  // are trimmed: "<filetype> ZDX </filetype>" gives "ZDX", while a tab or line break stays in the
  // value.
  const auto first = value.find_first_not_of(' ');
  return first == std::string::npos ? std::string()
                                    : value.substr(first, value.find_last_not_of(' ') - first + 1);
}

bool isText(std::string_view aBytes) {
  for (const char c : aBytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab, line feed, vertical tab, form feed and carriage return pass, as does every byte from
    // 0x20 up, so UTF-8 text counts as text; any other control byte makes the file binary.
    if (byte < 0x09 || (byte > 0x0D && byte < 0x20)) return false;
  }
  return true;
}

std::string describeContainer(std::string_view aBytes, const std::string& aPath) {
  const std::string type = tagValue(aBytes, "filetype");
  if (platform::startsWithIgnoreCase(type, "ZDX")) {
    // Only the name tells a footprint header from a model header, and its prefix is matched in
    // exact letter case.
    return fs::path(aPath).filename().string().starts_with("VirtPart_")
               ? kindWords(tFileKind::FootprintHeader)
               : kindWords(tFileKind::ModelHeader);
  }
  if (type == "ParticleDispersionInput") return kindWords(tFileKind::Project);
  // An empty or missing filetype tag gives the type "".
  return "a container file of the type \"" + type + "\"";
}

std::string describeBytes(std::string_view aBytes, const std::string& aPath) {
  const auto startsWith = [&](std::string_view aPrefix) { return aBytes.starts_with(aPrefix); };
  // Order matters here. Content signatures come before the name, so a NetCDF file named .ZDX is
  // still called NetCDF. The ZDI and ZDT checks come after every content check but before the text
  // test, and a ZDI is known by its extension alone.
  if (aBytes.empty()) return "an empty file";
  if (startsWith("CDF\x01") || startsWith("CDF\x02") || startsWith("\x89HDF\r\n\x1a\n")) {
    return kindWords(tFileKind::NetCdf);
  }
  if (startsWith(std::string_view("II*\0", 4)) || startsWith(std::string_view("MM\0*", 4))) {
    return "a TIFF image";
  }
  if (startsWith(std::string_view("SQLite format 3\0", 16))) return "a GeoPackage or SQLite file";
  // The root tag is searched for anywhere in the sniffed bytes, not only at the start.
  if (aBytes.find("<KLIMORAX_Datafile>") != std::string_view::npos) {
    return describeContainer(aBytes, aPath);
  }
  if (tagValue(aBytes, "fileType") == "Drovelin TextOut") return kindWords(tFileKind::TextOutput);
  if (startsWith("ParticleNr;")) return "a particle list of a run";
  if (startsWith("Detector xMin:")) return "the run log of a run";
  const std::string extension = platform::asciiUpper(fileExt(aPath));
  if (extension == ".ZDI") return kindWords(tFileKind::LegacyHeader);
  if (extension == ".ZDT") return "a model data values file (ZDT)";
  if (!isText(aBytes)) return "a binary file of an unknown kind";
  if (startsWith("<?xml") || startsWith("<")) return "an XML file that is no text output of a run";
  return "a text file of an unknown kind";
}

}  // namespace

std::string kindWords(tFileKind kind) {
  for (const KindName& name : kKindNames) {
    if (name.kind == kind) return name.words;
  }
  return {};
}

bool servesAs(const std::string& found, tFileKind kind) {
  return found == kindWords(kind) ||
         (kind == tFileKind::ModelHeader && found == kindWords(tFileKind::FootprintHeader));
}

std::string describeFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A status error, such as a missing file, counts as no file and yields the empty string.
  if (!fs::exists(status)) return {};
  if (fs::is_directory(status)) return "a folder";
  return describeBytes(firstBytes(path), path);
}

void requireFileKind(const std::string& path, tFileKind kind) {
  const std::string expected = kindWords(kind);
  // An unreadable file is reported with its reason before any sniffing, because firstBytes would
  // otherwise call it empty.
  if (const std::string problem = whyUnreadable(path); !problem.empty()) {
    throw CommandError("cannot read " + path + ": " + problem + " (expected " + expected + ")");
  }
  const std::string found = describeFile(path);
  if (!servesAs(found, kind)) {
    throw CommandError(path + " is " + found + ", not " + expected);
  }
}

}  // namespace drovelin::cli
