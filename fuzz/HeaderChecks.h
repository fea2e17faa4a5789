#pragma once

namespace drovelin {
class TZDXFile;
}

namespace drovelin::fuzz {

// A header that was read never counts more cells or variables than its lists hold: every
// consumer indexes the lists by the counts.
void requireConsistentLists(const TZDXFile& header);

// Writes the header and reads it back: the writer must accept whatever a reader produced, and
// the grid and the variable names must survive.
void rewriteAndReread(const TZDXFile& header);

}  // namespace drovelin::fuzz
