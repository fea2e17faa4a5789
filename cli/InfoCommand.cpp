/*
 * Implements the info command. It picks the reader by the file's extension, reads a ZDX header or
 * imports a legacy ZDI one, and prints either a JSON object or the readable summary. A failed read
 * still prints the JSON, with the reader's result code, before the command fails with the reason.
 */
#include "cli/InfoCommand.h"

#include <iostream>
#include <memory>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"
#include "cli/FileKind.h"
#include "cli/HeaderJson.h"
#include "cli/HeaderSummary.h"
#include "cli/ModelHeader.h"
#include "modeldata/FileNames.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/AsciiCase.h"

namespace drovelin::cli {

namespace {

struct InfoOptions {
  std::string file;
  bool json = false;
};

enum class HeaderKind { ZDX, ZDI };

// The extension may be in any letter case; any other name is rejected with what the file turned
// out to be, or with the fact that it does not exist.
HeaderKind headerKind(const std::string& file) {
  const std::string extension = platform::asciiUpper(fileExt(file));
  if (extension == ".ZDX") return HeaderKind::ZDX;
  if (extension == ".ZDI") return HeaderKind::ZDI;
  const std::string found = describeFile(file);
  throw CommandError(file + (found.empty() ? ": no such file" : " is " + found) +
                     ", not a .ZDX or .ZDI model data header");
}

// The import's result code says only that it failed; the file itself says why.
std::string whyNoLegacyHeader(const std::string& file, std::int32_t result) {
  const std::string readPath = existingPathIgnoringCase(changeFileExt(file, ".ZDI"));
  if (const std::string problem = whyUnreadable(readPath); !problem.empty()) {
    return "cannot read " + readPath + ": " + problem;
  }
  return "cannot read " + readPath + " (result " + std::to_string(result) + ")";
}

void runInfo(const InfoOptions& options) {
  const HeaderKind kind = headerKind(options.file);
  TZDXFile header;
  std::int32_t result = 0;
  std::string failure;
  if (kind == HeaderKind::ZDX) {
    const tHeaderReadResult read = header.read(options.file);
    result = read.code();
    if (!read) failure = whyNoModelHeader(read);
  } else {
    result = header.ImportZDIFile(options.file);
    if (result != 0) failure = whyNoLegacyHeader(options.file, result);
  }
  // The JSON is printed whatever the result, so that scripts see the code; the summary is printed
  // only for a header that was read.
  if (options.json) {
    // The replace handler substitutes invalid UTF-8 in header strings instead of letting dump
    // throw.
    std::cout
        << headerJson(header, result).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
        << '\n';
  } else if (result == 0) {
    std::cout << headerSummary(header);
  }
  // The error is thrown only after printing, so the output comes out before it.
  if (!failure.empty()) throw CommandError(failure);
}

}  // namespace

void addInfoCommand(CLI::App& app) {
  auto options = std::make_shared<InfoOptions>();
  CLI::App* command =
      app.add_subcommand("info", "Show the header of a model data file (.ZDX or legacy .ZDI)");
  command->add_option("FILE", options->file, "ZDX or ZDI header file")->required();
  command->add_flag("--json", options->json,
                    "One JSON object with a key per header field and \"result\", the reader's "
                    "return code (printed also when reading failed)");
  command->callback([options] { runInfo(*options); });
}

}  // namespace drovelin::cli
