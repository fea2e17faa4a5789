#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "modeldata/DemoModelGenerator.h"
#include "run/tMessageChannel.h"
#include "run/tRunSettings.h"
#include "run/tSimulationLoop.h"
#include "support/ScratchDir.h"
#include "support/TestFormatSettings.h"
#include "transport/TransportFixture.h"
#include "transport/u_tParticleManager.h"

namespace drovelin::test {

// Keeps what a run reports and, when told, asks it to stop once a number of passes is done.
class RecordingChannel final : public tMessageChannel {
 public:
  void Writeln(const std::string& aStr) override { lines.push_back(aStr); }
  void reportProgress(const tRunProgress& aProgress) override { progress.push_back(aProgress); }
  bool stopRequested() const override {
    return stopAfterPasses >= 0 && static_cast<int>(progress.size()) >= stopAfterPasses;
  }

  bool saw(const std::string& aLine) const {
    return std::find(lines.begin(), lines.end(), aLine) != lines.end();
  }

  std::vector<std::string> lines;
  std::vector<tRunProgress> progress;
  int stopAfterPasses = -1;
};

// Rising air over emitting cells everywhere: a particle arrives in its first sub-step.
inline CellValues risingOverEmitters(int, int, int) {
  return {11.0, 0.0, 0.0, 0.5, 0.09, 0.09};
}

// Emitting ground under a light wind with turbulence: some particles arrive, some leave the
// domain and some are still travelling after an interval.
inline CellValues windOverEmittingGround(int, int, int k) {
  return {k == 0 ? 11.0 : 0.0, 0.6, 0.1, 0.0, 0.12 + 0.02 * k, 0.02};
}

// A model data pair in a temporary folder, its header carrying a date, a time and a project,
// and a manager for it whose outputs go to a "trajectory" folder beside the model.
class RunModel {
 public:
  RunModel(TZDXFile aHeader, const CellFunction& aCells, const tDetector& aDetector,
           std::int64_t aParticles, const std::string& aProject = "canyon")
      : fHeader(std::move(aHeader)), fOutputDir(fDir.root() / "trajectory") {
    fHeader.simdate = "21.06.2018";
    fHeader.simtime = "06:00:00";
    fHeader.projectname = aProject;
    std::filesystem::create_directories(fDir.root() / "atm");
    writeValuesFile(fHeader, fDir.root() / "atm" / "model.ZDT", aCells);
    std::filesystem::create_directories(fOutputDir);
    fManager = std::make_unique<tParticleManager>(aDetector, fHeader, 0.0001, aParticles);
    fManager->setRandomSeed(20180621);
    fLoop = std::make_unique<tSimulationLoop>(*fManager, fOutputDir, &channel);
  }

  tParticleManager& manager() { return *fManager; }
  tSimulationLoop& loop() { return *fLoop; }
  TZDXFile& header() { return fHeader; }
  const std::filesystem::path& outputDir() const { return fOutputDir; }

  // Names of the files in the output folder, sorted.
  std::vector<std::string> outputFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fOutputDir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string read(const std::string& aName) const { return readBytes(fOutputDir / aName); }
  // The lines of a text output file, split at CR LF.
  std::vector<std::string> lines(const std::string& aName) const {
    const std::string text = read(aName);
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      result.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) result.push_back(text.substr(start));
    return result;
  }

  RecordingChannel channel;

 private:
  ScratchDir fDir;
  TZDXFile fHeader;
  std::filesystem::path fOutputDir;
  std::unique_ptr<tParticleManager> fManager;
  std::unique_ptr<tSimulationLoop> fLoop;
};

// A seeded run of one interval of 5 s on one thread.
inline tRunSettings shortRun(const std::string& aModelFile, const tDetector& aBox,
                             std::int64_t aParticles, std::uint64_t aSeed) {
  tRunSettings settings;
  settings.modelFile = aModelFile;
  settings.detector = aBox;
  settings.particleCount = aParticles;
  settings.outputInterval = 5;
  settings.duration = 5;
  settings.seed = aSeed;
  settings.threads = 1;
  return settings;
}

// A small flat model whose ground emits everywhere, in <scratch>/model/atm.
inline tRunSettings smallRun(const ScratchDir& aDir) {
  DemoModelOptions model;
  model.preset = DemoModelOptions::Preset::Flat;
  model.gridsI = 8;
  model.gridsJ = 6;
  model.gridsK = 4;
  const tRunSettings settings =
      shortRun(aDir.path("model/atm/Flat.ZDX"), {8, 10, 4, 8, 3, 5}, 300, 11);
  DemoModelGenerator::write(settings.modelFile, model);
  return settings;
}

}  // namespace drovelin::test
