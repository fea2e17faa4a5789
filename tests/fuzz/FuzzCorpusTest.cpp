#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/RegressionCorpus.h"
#include "fuzz/SeedCorpus.h"

namespace drovelin::fuzz {

// Found by argument-dependent lookup, so it lives beside CorpusInput.
void PrintTo(const CorpusInput& aInput, std::ostream* aOut) {
  *aOut << aInput.target << "/" << aInput.name;
}

namespace {

std::string caseName(const testing::TestParamInfo<CorpusInput>& aInfo) {
  std::string name = aInfo.param.target + "_" + aInfo.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// Every input of a corpus runs through its target's body as under libFuzzer: the body returns,
// or the exception it lets escape is the finding.
void expectNoFinding(const CorpusInput& aInput) {
  try {
    fuzzTarget(aInput.target).body(aInput.bytes);
  } catch (const std::exception& error) {
    ADD_FAILURE() << aInput.target << "/" << aInput.name << ": " << error.what();
  }
}

class FuzzSeeds : public testing::TestWithParam<CorpusInput> {};

TEST_P(FuzzSeeds, RunWithoutFinding) {
  expectNoFinding(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzSeeds, testing::ValuesIn(seedInputs()), caseName);

// One test for the whole folder: inputs are added to it without rebuilding the tests, so the
// list of tests cannot name them one by one.
TEST(FuzzRegressions, RunWithoutFinding) {
  const std::vector<CorpusInput> inputs = regressionInputs();
  for (const CorpusInput& input : inputs) expectNoFinding(input);
  RecordProperty("inputs", static_cast<int>(inputs.size()));
}

TEST(FuzzSeedCorpus, HoldsInputsForEveryTarget) {
  const std::vector<CorpusInput> seeds = seedInputs();
  for (const FuzzTarget& target : fuzzTargets()) {
    EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [&](const CorpusInput& seed) {
      return seed.target == target.name;
    })) << target.name;
  }
}

}  // namespace
}  // namespace drovelin::fuzz
