/*
 * Pairs the text output of an interval with its footprint header and the run log in the same
 * folder. Starting from either file, the code first tries the name built from that file's base.
 * Only when that file is absent does it fall back to matching by the header's project name, date
 * and time. placementOfTextOutput reads the header found this way to place the grid.
 */
#include "output/tIntervalFiles.h"

#include <string>
#include <string_view>
#include <system_error>

#include "modeldata/u_ZDXFile.h"
#include "output/RunLog.h"
#include "output/TimeStamp.h"
#include "platform/AsciiCase.h"

namespace drovelin {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTextOutputEnd = "_packed.xml";
constexpr std::string_view kFootprintStart = "VirtPart_";
constexpr std::string_view kFootprintEnd = ".ZDX";

// The name must be strictly longer than the suffix, so a name that is the suffix alone does not
// count.
bool endsWithIgnoringCase(std::string_view aText, std::string_view aEnd) {
  return aText.size() > aEnd.size() &&
         platform::equalsIgnoreCase(aText.substr(aText.size() - aEnd.size()), aEnd);
}

// The prefix must match case exactly; the suffix may differ in case.
bool isFootprintHeaderName(const std::string& aName) {
  return aName.starts_with(kFootprintStart) && endsWithIgnoringCase(aName, kFootprintEnd);
}

fs::path textOutputOfBase(const fs::path& aFolder, std::string_view aBase) {
  return aFolder / (std::string(aBase) + std::string(kTextOutputEnd));
}

fs::path footprintHeaderOfBase(const fs::path& aFolder, std::string_view aBase) {
  return aFolder / (std::string(kFootprintStart) + std::string(aBase) + std::string(kFootprintEnd));
}

// The error_code overload makes an unreadable path count as absent instead of throwing.
bool isFile(const fs::path& aPath) {
  std::error_code ignored;
  return fs::is_regular_file(aPath, ignored);
}

// The base names the text output of a footprint header's interval can have: with its time,
// and with the date alone, as the stamp of a midnight is written.
std::vector<std::string> basesOf(const TZDXFile& aHeader) {
  return {
      aHeader.projectname + "_" + withValidFileNameChars(aHeader.simdate + " " + aHeader.simtime),
      aHeader.projectname + "_" + withValidFileNameChars(aHeader.simdate)};
}

fs::path textOutputOfHeader(const fs::path& aFolder, const TZDXFile& aHeader) {
  // The base with the time is tried first, then the date alone.
  for (const std::string& base : basesOf(aHeader)) {
    if (isFile(textOutputOfBase(aFolder, base))) return textOutputOfBase(aFolder, base);
  }
  return {};
}

// The footprint header in aFolder whose simulation time gives the base aBase.
fs::path footprintHeaderByTime(const fs::path& aFolder, const std::string& aBase) {
  std::error_code error;
  // An empty folder is iterated as the current directory, but the returned path joins aFolder so
  // it stays relative like the input. An iteration error ends the search quietly. Unreadable
  // headers are skipped, and the first match in directory order wins.
  for (fs::directory_iterator entry(aFolder.empty() ? fs::path(".") : aFolder, error), end;
       !error && entry != end; entry.increment(error)) {
    if (!isFootprintHeaderName(entry->path().filename().string())) continue;
    TZDXFile header;
    if (header.ReadFile(entry->path().string()) != 0) continue;
    for (const std::string& base : basesOf(header)) {
      if (base == aBase) return aFolder / entry->path().filename();
    }
  }
  return {};
}

}  // namespace

std::optional<tIntervalFiles> tIntervalFiles::ofTextOutput(const fs::path& aTextOutput) {
  const std::string name = aTextOutput.filename().string();
  // Only a wrong suffix gives none; a header that cannot be found leaves footprintHeader as an
  // empty path.
  if (!endsWithIgnoringCase(name, kTextOutputEnd)) return std::nullopt;
  const fs::path folder = aTextOutput.parent_path();
  // For example, "site_packed.xml" gives base "site" and the header name "VirtPart_site.ZDX".
  const std::string base = name.substr(0, name.size() - kTextOutputEnd.size());
  const fs::path named = footprintHeaderOfBase(folder, base);
  return tIntervalFiles{aTextOutput, isFile(named) ? named : footprintHeaderByTime(folder, base),
                        folder / kRunLogFileName};
}

std::optional<tIntervalFiles> tIntervalFiles::ofFootprintHeader(const fs::path& aFootprintHeader) {
  const std::string name = aFootprintHeader.filename().string();
  TZDXFile header;
  // The header is read even before the named text output is looked for, so an unreadable header
  // gives none.
  if (!isFootprintHeaderName(name) || header.ReadFile(aFootprintHeader.string()) != 0) {
    return std::nullopt;
  }
  const fs::path folder = aFootprintHeader.parent_path();
  // For example, "VirtPart_site.ZDX" gives base "site" and "site_packed.xml".
  const fs::path named = textOutputOfBase(
      folder, name.substr(kFootprintStart.size(),
                          name.size() - kFootprintStart.size() - kFootprintEnd.size()));
  // The fallback gives an empty path when no text output matches the header's time either.
  return tIntervalFiles{isFile(named) ? named : textOutputOfHeader(folder, header),
                        aFootprintHeader, folder / kRunLogFileName};
}

tModelPlacement placementOfTextOutput(const fs::path& aTextOutput) {
  const std::optional<tIntervalFiles> files = tIntervalFiles::ofTextOutput(aTextOutput);
  TZDXFile header;
  // An empty placement has no rotation, no georeference and an empty headerFile, so its
  // description reports that no header was found.
  if (!files || files->footprintHeader.empty() ||
      header.ReadFile(files->footprintHeader.string()) != 0) {
    return {};
  }
  return placementOf(header, files->footprintHeader.string());
}

}  // namespace drovelin
