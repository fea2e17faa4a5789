// Writes the seed corpus of every fuzz target into FOLDER/<target>/, one file per input.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "fuzz/SeedCorpus.h"

// Takes exactly one argument, the output folder. Any other count prints the usage and returns 2,
// and a folder or file that cannot be made returns 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seed_corpus FOLDER\n";
    return 2;
  }
  try {
    for (const drovelin::fuzz::CorpusInput& input : drovelin::fuzz::seedInputs()) {
      const std::filesystem::path folder = std::filesystem::path(argv[1]) / input.target;
      std::filesystem::create_directories(folder);
      // Binary mode writes the bytes unchanged, and trunc makes a rerun replace an older file
      // instead of appending to it.
      std::ofstream file(folder / input.name, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(input.bytes.data()),
                 static_cast<std::streamsize>(input.bytes.size()));
      // A stream that failed to open or to write stays failed, so this one check reports both.
      if (!file.flush()) throw std::runtime_error("cannot write " + (folder / input.name).string());
    }
  } catch (const std::exception& error) {
    std::cerr << "make_seed_corpus: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
