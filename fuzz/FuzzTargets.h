#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The fuzz targets of the file readers. Each body takes one input, runs the reader on it and
// checks what must hold for every input: it returns normally, or lets an exception escape when
// the reader broke a promise. The errors a reader documents for a damaged file are caught inside
// the body; any other exception, a FuzzFinding among them, is a finding. libFuzzer calls the
// bodies (FuzzEntry.cpp, built with clang and the sanitizers) and the ordinary tests replay the
// seed corpus and the regression corpus through the same bodies.
namespace drovelin::fuzz {

using FuzzInput = std::span<const std::uint8_t>;

// A reader broke a promise that the body checks, such as a file that saves but reads back
// differently.
class FuzzFinding : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Throws FuzzFinding with the message unless the condition holds.
void requireThat(bool condition, const std::string& message);

struct FuzzTarget {
  std::string_view name;  // also the name of the libFuzzer program, fuzz_<name>
  void (*body)(FuzzInput input);
};

// Every target, in a fixed order.
std::span<const FuzzTarget> fuzzTargets();
// The target of that name; throws std::invalid_argument for an unknown name.
const FuzzTarget& fuzzTarget(std::string_view name);

// The bodies. Inputs are the file's bytes, except where said otherwise.
void fuzzContainerReader(FuzzInput input);  // TDataXStorage: metadata, elements, every tag reader
void fuzzModelHeader(FuzzInput input);      // TZDXFile::ReadFile, then WriteFile of the result
// TZDXFile::ImportZDIFile; the first line of the input is the data set's file name, which
// carries the time stamp and the content codes, the rest is the file.
void fuzzLegacyHeader(FuzzInput input);
// TZDTFile::ReadVariable; the input starts with the grid's three counts and the variable, each a
// little-endian 32-bit integer, and the rest is the values file.
void fuzzValuesFile(FuzzInput input);
void fuzzTextOutput(FuzzInput input);   // tTraOutFile::LoadFromFile, then writing it again
void fuzzProjectFile(FuzzInput input);  // tTRAFile::LoadFromFile, then SaveToFile and reloading
// tBatchJobs::read of a jobs file beside a project "p.tra" and a model data file "m.ZDX".
void fuzzJobsFile(FuzzInput input);
// tFootprintPair::read; the input starts with the length of the header, a little-endian 32-bit
// integer, then the header (VirtPart_*.ZDX), and the rest is its values file (.ZDT).
void fuzzFootprintPair(FuzzInput input);

// One input of a target's corpus: a file's bytes, or for a few targets the bytes in the form
// their body describes.
struct CorpusInput {
  std::string target;
  std::string name;
  std::vector<std::uint8_t> bytes;
};

}  // namespace drovelin::fuzz
