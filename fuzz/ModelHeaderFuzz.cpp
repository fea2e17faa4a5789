/*
 * Writes the input as a model header file and reads it. Only 0 or -1 may come back, the lists must
 * match the counts either way, and only a read that returned 0 is rewritten and read again.
 */
#include <fmt/format.h>

#include <string>

#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/HeaderChecks.h"
#include "modeldata/u_ZDXFile.h"

namespace drovelin::fuzz {

void fuzzModelHeader(FuzzInput input) {
  const std::string path = FuzzInputFile::write("model.ZDX", input).string();
  TZDXFile header;
  const std::int32_t result = header.ReadFile(path);
  requireThat(result == 0 || result == -1, fmt::format("ReadFile returned {}", result));
  requireConsistentLists(header);
  if (result == 0) rewriteAndReread(header);
}

}  // namespace drovelin::fuzz
