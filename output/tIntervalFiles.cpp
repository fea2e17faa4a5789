#include "output/tIntervalFiles.h"

#include <string>
#include <string_view>

#include "modeldata/u_ZDXFile.h"
#include "output/RunLog.h"
#include "platform/AsciiCase.h"

namespace drovelin {

namespace {

constexpr std::string_view kTextOutputEnd = "_packed.xml";
constexpr std::string_view kFootprintStart = "VirtPart_";
constexpr std::string_view kFootprintEnd = ".ZDX";

bool endsWithIgnoringCase(std::string_view aText, std::string_view aEnd) {
  return aText.size() > aEnd.size() &&
         platform::equalsIgnoreCase(aText.substr(aText.size() - aEnd.size()), aEnd);
}

tIntervalFiles filesOfBase(const std::filesystem::path& aFolder, const std::string& aBase) {
  return {aFolder / (aBase + std::string(kTextOutputEnd)),
          aFolder / (std::string(kFootprintStart) + aBase + std::string(kFootprintEnd)),
          aFolder / kRunLogFileName};
}

}  // namespace

std::optional<tIntervalFiles> tIntervalFiles::ofTextOutput(
    const std::filesystem::path& aTextOutput) {
  const std::string name = aTextOutput.filename().string();
  if (!endsWithIgnoringCase(name, kTextOutputEnd)) return std::nullopt;
  return filesOfBase(aTextOutput.parent_path(),
                     name.substr(0, name.size() - kTextOutputEnd.size()));
}

std::optional<tIntervalFiles> tIntervalFiles::ofFootprintHeader(
    const std::filesystem::path& aFootprintHeader) {
  const std::string name = aFootprintHeader.filename().string();
  if (!name.starts_with(kFootprintStart) || !endsWithIgnoringCase(name, kFootprintEnd)) {
    return std::nullopt;
  }
  return filesOfBase(aFootprintHeader.parent_path(),
                     name.substr(kFootprintStart.size(),
                                 name.size() - kFootprintStart.size() - kFootprintEnd.size()));
}

tModelPlacement placementOfTextOutput(const std::filesystem::path& aTextOutput) {
  const std::optional<tIntervalFiles> files = tIntervalFiles::ofTextOutput(aTextOutput);
  TZDXFile header;
  if (!files || header.ReadFile(files->footprintHeader.string()) != 0) return {};
  return placementOf(header, files->footprintHeader.string());
}

}  // namespace drovelin
