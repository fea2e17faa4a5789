#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/DateTime.h"
#include "support/ScratchDir.h"
#include "transport/tGridGeometry.h"
#include "transport/tResolvedFields.h"
#include "transport/u_tParticleManager.h"

namespace drovelin::test {

inline const platform::TDateTime kReleaseTime = platform::encodeDateTime(2018, 6, 21, 6, 0, 0);

inline TZDXFile uniformHeader(int aGridsI, int aGridsJ, int aGridsK, float aWidth = 2.0f) {
  TZDXFile header;
  header.GridsI = aGridsI;
  header.GridsJ = aGridsJ;
  header.GridsK = aGridsK;
  header.sizedx.assign(aGridsI, aWidth);
  header.sizedy.assign(aGridsJ, aWidth);
  header.sizedz.assign(aGridsK, aWidth);
  header.numberVars = 23;
  header.DataPerVariable = 1;
  return header;
}

// What the values file holds for one cell.
struct CellValues {
  double object = 0.0;
  double u = 0.0;
  double v = 0.0;
  double w = 0.0;
  double tke = 0.0;
  double dissipation = 0.0;
};
using CellFunction = std::function<CellValues(int i, int j, int k)>;

// Homogeneous turbulence at rest, whose regular sub-step is 0.025 * 4e / (9 eps) = 0.01 s.
inline CellValues calmTurbulence(int, int, int) {
  return {0.0, 0.0, 0.0, 0.0, 0.09, 0.1};
}

// The field values of every cell of aHeader's grid, in the values file's order.
inline tFieldValues fieldValues(const TZDXFile& aHeader, const CellFunction& aCells) {
  tFieldValues values;
  for (int k = 0; k < aHeader.GridsK; ++k) {
    for (int j = 0; j < aHeader.GridsJ; ++j) {
      for (int i = 0; i < aHeader.GridsI; ++i) {
        const CellValues cell = aCells(i, j, k);
        values.objects.push_back(static_cast<float>(cell.object));
        values.u.push_back(static_cast<float>(cell.u));
        values.v.push_back(static_cast<float>(cell.v));
        values.w.push_back(static_cast<float>(cell.w));
        values.tke.push_back(static_cast<float>(cell.tke));
        values.dissipation.push_back(static_cast<float>(cell.dissipation));
      }
    }
  }
  return values;
}

// The store of the fields aCells gives on aHeader's grid, without a values file.
inline tResolvedFields resolvedFields(const TZDXFile& aHeader, const CellFunction& aCells) {
  return tResolvedFields(tGridGeometry(aHeader), fieldValues(aHeader, aCells));
}

// Writes a values file of 23 variables from aCells and points the header at it.
inline void writeValuesFile(TZDXFile& aHeader, const std::filesystem::path& aFile,
                            const CellFunction& aCells) {
  const tFieldValues values = fieldValues(aHeader, aCells);
  std::vector<std::vector<float>> variables(23, std::vector<float>(values.u.size(), 0.0f));
  variables[0] = values.objects;
  variables[1] = values.u;
  variables[2] = values.v;
  variables[3] = values.w;
  variables[13] = values.tke;
  variables[14] = values.dissipation;
  variables[22].assign(values.u.size(), 1.0f);
  TZDTFile::Write(aFile, {aHeader.GridsI, aHeader.GridsJ, aHeader.GridsK}, variables);
  aHeader.DataFilename = aFile.string();
}

// Keeps the touchdowns a tracing hands over, in the order they came.
class TouchdownLog final : public tTouchdownSink {
 public:
  void touchdowns(std::span<const tTouchdown> aTouchdowns) override {
    fTouchdowns.insert(fTouchdowns.end(), aTouchdowns.begin(), aTouchdowns.end());
  }
  std::vector<tTouchdown> fTouchdowns;
};

// A model written to a temporary folder and a manager with its fields loaded from it.
class LoadedModel {
 public:
  LoadedModel(TZDXFile aHeader, const CellFunction& aCells, const tDetector& aDetector = {})
      : fHeader(std::move(aHeader)) {
    writeValuesFile(fHeader, fDir.root() / "model.ZDT", aCells);
    fManager = std::make_unique<tParticleManager>(aDetector, fHeader, 0.0001, 1000);
    fManager->setRandomSeed(20180621);
    fManager->loadResolvedFields();
  }

  tParticleManager& manager() { return *fManager; }
  const TZDXFile& header() const { return fHeader; }

  // Appends a particle released exactly at aPosition and returns its index.
  std::int64_t release(const tPosMeter& aPosition) {
    const tDetector point{aPosition.x, aPosition.x, aPosition.y,
                          aPosition.y, aPosition.z, aPosition.z};
    fManager->fParticleList.emplace_back(
        point, true, fManager->geometry(), kReleaseTime,
        fManager->particleRandomStream(fManager->fTotalEmittedParticles++));
    return static_cast<std::int64_t>(fManager->fParticleList.size()) - 1;
  }
  tParticle& particle(std::int64_t aIndex) {
    return fManager->fParticleList[static_cast<std::size_t>(aIndex)];
  }
  // Moves one particle through dt_3d seconds and returns the sub-steps it took; with aBatchTag
  // only if it carries that tag. Its touchdowns go to the log.
  std::int64_t trace(std::int64_t aIndex, double dt_3d,
                     std::optional<std::int64_t> aBatchTag = std::nullopt) {
    return fManager->traceParticlesParallel(aIndex, aIndex + 1, dt_3d, aBatchTag, &touchdowns);
  }

  TouchdownLog touchdowns;

 private:
  ScratchDir fDir;
  TZDXFile fHeader;
  std::unique_ptr<tParticleManager> fManager;
};

}  // namespace drovelin::test
