#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/HeaderChecks.h"
#include "modeldata/FileNames.h"
#include "modeldata/u_ZDXFile.h"

namespace drovelin::fuzz {

namespace {

// Well below the 255 bytes a file name may have, with room for the extension.
constexpr std::size_t kMaxNameLength = 200;

// The first line as a file name the folder can hold: no folder separators or NUL bytes.
std::string fileNameOf(std::string_view line) {
  std::string name(line.substr(0, kMaxNameLength));
  std::erase_if(name, [](char c) { return c == '/' || c == '\0'; });
  return name.empty() ? std::string("unnamed") : name;
}

}  // namespace

void fuzzLegacyHeader(FuzzInput input) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  const std::size_t lineEnd = std::min(text.find('\n'), text.size());
  const std::string name = fileNameOf(text.substr(0, lineEnd));
  const FuzzInput content = input.subspan(std::min(lineEnd + 1, input.size()));
  FuzzInputFile::write(changeFileExt(name, ".ZDI"), content);

  TZDXFile header;
  const std::int32_t result = header.ImportZDIFile(FuzzInputFile::beside(name).string());
  requireThat(result == 0, fmt::format("ImportZDIFile returned {} for an existing file", result));
  requireConsistentLists(header);
  rewriteAndReread(header);
}

}  // namespace drovelin::fuzz
