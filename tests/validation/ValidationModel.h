#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "modeldata/u_ZDXFile.h"
#include "support/ScratchDir.h"
#include "transport/TransportFixture.h"
#include "transport/tFootprintSums.h"
#include "transport/tTouchdown.h"
#include "transport/u_tParticleManager.h"

namespace drovelin::test {

// A header with the given column, row and layer widths.
inline TZDXFile headerWith(std::vector<float> aDx, std::vector<float> aDy, std::vector<float> aDz) {
  TZDXFile header = uniformHeader(static_cast<int>(aDx.size()), static_cast<int>(aDy.size()),
                                  static_cast<int>(aDz.size()));
  header.sizedx = std::move(aDx);
  header.sizedy = std::move(aDy);
  header.sizedz = std::move(aDz);
  return header;
}

// A model written to a scratch folder and a manager traced with the given estimator, whose
// touchdowns it adds to footprint sums as a run does.
class ReflectingModel final : public tTouchdownSink {
 public:
  ReflectingModel(TZDXFile aHeader, const CellFunction& aCells, const tDetector& aDetector,
                  const tEstimatorChoice& aEstimator = {})
      : fHeader(std::move(aHeader)) {
    writeValuesFile(fHeader, fDir.file("model.ZDT"), aCells);
    fManager =
        std::make_unique<tParticleManager>(aDetector, fHeader, tStepParameters{}.minHeight, 0);
    fManager->setRandomSeed(20261213);
    fManager->setEstimator(aEstimator);

    fManager->loadResolvedFields();
    fSums = tFootprintSums(fHeader.GridsI, fHeader.GridsJ, fHeader.GridsK);
  }

  tParticleManager& manager() { return *fManager; }
  const tFootprintSums& sums() const { return fSums; }
  std::int64_t touchdowns() const { return fTouchdowns; }

  // Releases aCount particles in the detector box and traces them for aSeconds.
  std::int64_t releaseAndTrace(std::int64_t aCount, double aSeconds) {
    fManager->releaseParticles(aCount, 0);
    return fManager->traceParticlesParallel(
        0, static_cast<std::int64_t>(fManager->fParticleList.size()), aSeconds, std::nullopt, this);
  }

  void touchdowns(std::span<const tTouchdown> aTouchdowns) override {
    for (const tTouchdown& touchdown : aTouchdowns) fSums.add(touchdown);
    fTouchdowns += static_cast<std::int64_t>(aTouchdowns.size());
  }

 private:
  ScratchDir fDir;
  TZDXFile fHeader;
  std::unique_ptr<tParticleManager> fManager;
  tFootprintSums fSums;
  std::int64_t fTouchdowns = 0;
};

}  // namespace drovelin::test
