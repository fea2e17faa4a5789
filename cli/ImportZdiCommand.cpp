/*
 * Implements the import-zdi command. It checks the input and output names, lets TZDXFile import
 * the legacy header, joins each variable's unit back onto its name, writes the ZDX header and
 * prints what it wrote. Only the header is converted: the values file is left where it is, and a
 * note on stderr says where the new header expects it.
 */
#include "cli/ImportZdiCommand.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include <fmt/format.h>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"
#include "cli/FileKind.h"
#include "modeldata/FileNames.h"
#include "modeldata/VariableNames.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/AsciiCase.h"

namespace drovelin::cli {

namespace {

struct ImportOptions {
  std::string zdiFile;
  std::string zdxFile;
};

void runImport(const ImportOptions& options) {
  // The reader finds a legacy header by its extension, in any letter case.
  if (!platform::equalsIgnoreCase(fileExt(options.zdiFile), ".ZDI")) {
    // describeFile knows a legacy header only by its .ZDI extension, so any other name is always
    // rejected here, with words for what the file is.
    requireFileKind(options.zdiFile, tFileKind::LegacyHeader);
  }
  // This check comes before any reading; listing the input keeps the output from overwriting the
  // ZDI under any name.
  requireOutputFile(options.zdxFile, ".ZDX", tFileKind::ModelHeader, {options.zdiFile});
  TZDXFile header;
  if (header.ImportZDIFile(options.zdiFile) != 0) {
    // The reader may have opened the file under another letter case of .ZDI, so the reason is
    // taken from the path that exists.
    const std::string path = existingPathIgnoringCase(changeFileExt(options.zdiFile, ".ZDI"));
    const std::string problem = whyUnreadable(path);
    throw CommandError("cannot read " + path + ": " +
                       (problem.empty() ? "unknown error" : problem));
  }
  // The import splits the units off the names, and the header keeps units only as part of the
  // names: joined again, so the converted header loses none of them.
  for (std::size_t v = 0; v < header.nameVars.size() && v < header.UnitVars.size(); ++v) {
    header.nameVars[v] = joinVariableName(header.nameVars[v], header.UnitVars[v]);
  }
  header.WriteFile(options.zdxFile);

  std::cout << fmt::format("{} -> {}: {} x {} x {} cells, {} variables\n", options.zdiFile,
                           options.zdxFile, header.GridsI, header.GridsJ, header.GridsK,
                           header.numberVars);
  const std::string expectedValues = changeFileExt(options.zdxFile, ".ZDT");
  // This is only a note, not an error: the header is already written and becomes usable once the
  // values file is copied next to it.
  if (!std::filesystem::exists(existingPathIgnoringCase(expectedValues))) {
    std::cerr << fmt::format(
        "note: the new header reads its values from {}, which does not exist; "
        "copy the values file {} there\n",
        expectedValues, header.DataFilename);
  }
}

}  // namespace

void addImportZdiCommand(CLI::App& app) {
  // The options are shared so their fields outlive this function; CLI11 fills them while parsing,
  // and the callback reads them afterwards.
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command =
      app.add_subcommand("import-zdi", "Convert a legacy ZDI header into a ZDX header");
  command->add_option("FILE", options->zdiFile, "legacy header, FILE.ZDI")->required();
  command->add_option("-o,--output", options->zdxFile, "the ZDX header to write, OUT.ZDX")
      ->required();
  command->callback([options] { runImport(*options); });
}

}  // namespace drovelin::cli
