#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "project/tDetector.h"

namespace drovelin {

// Values of one horizontal field, indexed [i][j].
using t2dAr = std::vector<std::vector<double>>;

// One named two-dimensional field of a text output.
struct tOut2D {
  std::string fName;  // also the XML element name, so it must be a valid XML name
  std::string fDescription;
  std::string fUnit;
  t2dAr fData;  // fII x fJJ entries of the owning tTraOutFile
};

// The text output of one output interval: the footprint fields per column together with the
// grid, the detector box and the project, as an XML file that the results window reads back.
class tTraOutFile {
 public:
  std::vector<tOut2D> fOutList;  // in output order
  std::int32_t fII = -1;
  std::int32_t fJJ = -1;
  std::int32_t fKK = -1;
  tDetector fDetector{};
  std::vector<double> fdx;  // fII cell widths along x (m)
  std::vector<double> fdy;  // fJJ cell widths along y (m)
  std::vector<double> fdz;  // fKK cell widths along z (m)
  std::string fProject;
  std::string fSimTime;

  // Reads the grid, the detector box, the cell widths and the fields of a text output file and
  // appends its fields to fOutList; the project and simulated time are not read. The file is
  // taken whole or not at all: on any error (unreadable, not XML, a missing element, a text that
  // is not a finite number, an index outside the grid, more values than a file of its size can
  // describe) an IoError naming the file is thrown and the object is left exactly as it was.
  void LoadFromFile(const std::string& aFileName);
  // Empties the object; the detector box keeps its values.
  void Clear();
  // Writes the object as a text output file, replacing an existing one. The file is written to
  // a temporary name and renamed when complete. Throws std::invalid_argument when a cell-width
  // array or a field does not match the grid counts, and IoError when the file cannot be written.
  void SaveToFile(const std::string& aFileName) const;

  // The bytes SaveToFile writes, with `writtenAt` as the moment of writing.
  std::string toXmlText(platform::TDateTime writtenAt) const;
};

}  // namespace drovelin
