/*
 * Computes the figures for one field of a loaded text output. The flux footprint gets full
 * footprint figures from the output's grid, its evidence and its detector, while any other field
 * gets only its statistics. The placement's rotation is passed to both.
 */
#include "cli/FieldFigures.h"

#include "output/tFootprintEvidence.h"
#include "output/tFootprintOutput.h"
#include "output/tHorizontalGrid.h"
#include "platform/AsciiCase.h"

namespace drovelin::cli {

bool isFluxFootprint(const tOut2D& aField) {
  return platform::equalsIgnoreCase(aField.fName, tFootprintOutput::kFluxFootprintField);
}

tFootprintFigures fieldFigures(const std::string& aFile, const PlacedTextOutput& aOutput,
                               const tOut2D& aField) {
  const std::optional<double> rotation = aOutput.placement.rotation;
  if (isFluxFootprint(aField)) {
    // Evidence already attached to the output is used as it is; otherwise it is built from the
    // text output file for this field.
    const tFootprintEvidence evidence =
        aOutput.evidence ? *aOutput.evidence
                         : tFootprintEvidence::ofTextOutput(aFile, aOutput.output, aField);
    return namingTheField(aField, [&] {
      return footprintFigures(tHorizontalGrid::of(aOutput.output), evidence,
                              aOutput.output.fDetector, rotation);
    });
  }
  tFootprintFigures figures;
  figures.statistics = footprintStatistics(aOutput.output, aField, rotation);
  return figures;
}

}  // namespace drovelin::cli
