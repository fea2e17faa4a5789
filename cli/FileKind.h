#pragma once

#include <string>

namespace drovelin::cli {

// The kinds of file the commands read, and what a file given to a command turns out to be, so
// that a command handed the wrong file says what it expected and what it got.
enum class tFileKind {
  ModelHeader,      // a ZDX model data header
  FootprintHeader,  // the footprint model data header of a run, VirtPart_*.ZDX
  LegacyHeader,     // a ZDI header
  Project,          // a .tra project
  TextOutput,       // the text output of a run, *_packed.xml
  NetCdf,           // a NetCDF file, as export-netcdf and climatology write them
};

// The kind in words, as describeFile puts it: "a model data header (ZDX)".
std::string kindWords(tFileKind kind);

// What the file at `path` is, in words: "a model data header (ZDX)", "a project file (.tra)",
// "a NetCDF file", "a folder", "an empty file", "a text file of an unknown kind" and the like,
// from its first bytes and, where those cannot tell, its name. Empty when there is no file.
std::string describeFile(const std::string& path);

// Whether a file that describeFile put in the words `found` serves as a file of `kind`. A
// footprint header is a model data header too, which anything reading one can read.
bool servesAs(const std::string& found, tFileKind kind);

// Throws CommandError unless `path` is a file of `kind`: saying that there is no such file, or
// what the file is instead of the kind expected.
void requireFileKind(const std::string& path, tFileKind kind);

}  // namespace drovelin::cli
