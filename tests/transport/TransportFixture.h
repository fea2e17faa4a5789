#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/DateTime.h"
#include "transport/u_tParticleManager.h"

namespace drovelin::test {

inline const platform::TDateTime kReleaseTime = platform::encodeDateTime(2018, 6, 21, 6, 0, 0);

// A folder of its own for the running test, removed with its contents at the end.
class TempDir {
 public:
  TempDir() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("drovelin_transport_") + test->test_suite_name() + "_" + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    fPath = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(fPath);
    std::filesystem::create_directories(fPath);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(fPath, ignored);
  }
  const std::filesystem::path& path() const { return fPath; }

 private:
  std::filesystem::path fPath;
};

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

// Writes a values file of 23 variables from aCells and points the header at it.
inline void writeValuesFile(TZDXFile& aHeader, const std::filesystem::path& aFile,
                            const CellFunction& aCells) {
  const std::size_t cells =
      static_cast<std::size_t>(aHeader.GridsI) * aHeader.GridsJ * aHeader.GridsK;
  std::vector<std::vector<float>> variables(23, std::vector<float>(cells, 0.0f));
  std::size_t n = 0;
  for (int k = 0; k < aHeader.GridsK; ++k) {
    for (int j = 0; j < aHeader.GridsJ; ++j) {
      for (int i = 0; i < aHeader.GridsI; ++i, ++n) {
        const CellValues cell = aCells(i, j, k);
        variables[0][n] = static_cast<float>(cell.object);
        variables[1][n] = static_cast<float>(cell.u);
        variables[2][n] = static_cast<float>(cell.v);
        variables[3][n] = static_cast<float>(cell.w);
        variables[13][n] = static_cast<float>(cell.tke);
        variables[14][n] = static_cast<float>(cell.dissipation);
        variables[22][n] = 1.0f;
      }
    }
  }
  TZDTFile::Write(aFile, {aHeader.GridsI, aHeader.GridsJ, aHeader.GridsK}, variables);
  aHeader.DataFilename = aFile.string();
}

// A model written to a temporary folder and a manager with its fields loaded from it.
class LoadedModel {
 public:
  LoadedModel(TZDXFile aHeader, const CellFunction& aCells, const tDetector& aDetector = {})
      : fHeader(std::move(aHeader)) {
    writeValuesFile(fHeader, fDir.path() / "model.ZDT", aCells);
    fManager =
        std::make_unique<tParticleManager>(aDetector, fHeader, fDir.path().string(), 0.0001, 1000);
    fManager->setRandomSeed(20180621);
    fManager->sizeFieldArrays();
    fManager->loadResolvedFields();
  }

  tParticleManager& manager() { return *fManager; }
  const TZDXFile& header() const { return fHeader; }

  // Appends a particle released exactly at aPosition and returns its index.
  std::int64_t release(const tPosMeter& aPosition) {
    const tDetector point{aPosition.x, aPosition.x, aPosition.y,
                          aPosition.y, aPosition.z, aPosition.z};
    fManager->fParticleList.emplace_back(
        point, true, fHeader, kReleaseTime,
        fManager->particleRandomStream(fManager->fTotalEmittedParticles++));
    return static_cast<std::int64_t>(fManager->fParticleList.size()) - 1;
  }
  tParticle& particle(std::int64_t aIndex) {
    return fManager->fParticleList[static_cast<std::size_t>(aIndex)];
  }
  // Moves one particle through dt_3d seconds and returns the sub-steps it took.
  std::int64_t trace(std::int64_t aIndex, double dt_3d) {
    return fManager->traceParticlesParallel(aIndex, aIndex + 1, dt_3d, false);
  }

 private:
  TempDir fDir;
  TZDXFile fHeader;
  std::unique_ptr<tParticleManager> fManager;
};

}  // namespace drovelin::test
