/*
 * Header checks shared by fuzz bodies. One requires each count to be non-negative and no larger
 * than the list it indexes. The other writes the header beside the input, reads it back, and
 * requires the same grid counts.
 */
#include "fuzz/HeaderChecks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTargets.h"
#include "modeldata/u_ZDXFile.h"

namespace drovelin::fuzz {

namespace {

template <class List>
void requireCountFits(const char* count, std::int32_t value, const char* list, const List& items) {
  // A count smaller than its list passes, while a negative count or one larger than its list
  // fails. For example, GridsI 5 with four sizedx entries fails.
  requireThat(value >= 0 && static_cast<std::size_t>(value) <= items.size(),
              fmt::format("{} is {}, but {} holds {} entries", count, value, list, items.size()));
}

}  // namespace

void requireConsistentLists(const TZDXFile& header) {
  requireCountFits("GridsI", header.GridsI, "sizedx", header.sizedx);
  requireCountFits("GridsJ", header.GridsJ, "sizedy", header.sizedy);
  requireCountFits("GridsK", header.GridsK, "sizedz", header.sizedz);
  requireCountFits("numberVars", header.numberVars, "nameVars", header.nameVars);
  requireCountFits("numberVars", header.numberVars, "UnitVars", header.UnitVars);
}

void rewriteAndReread(const TZDXFile& header) {
  // beside writes into the scratch folder without emptying it, so the input file stays, and the
  // copy is removed with the folder.
  const std::string copy = FuzzInputFile::beside("copy.ZDX").string();
  header.WriteFile(copy);
  TZDXFile reread;
  requireThat(reread.ReadFile(copy) == 0, "a written header cannot be read back");
  // Only the three grid counts are compared after the reread.
  requireThat(
      reread.GridsI == header.GridsI && reread.GridsJ == header.GridsJ &&
          reread.GridsK == header.GridsK,
      fmt::format("the grid {} x {} x {} reads back as {} x {} x {}", header.GridsI, header.GridsJ,
                  header.GridsK, reread.GridsI, reread.GridsJ, reread.GridsK));
}

}  // namespace drovelin::fuzz
