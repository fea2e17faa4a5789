// The legacy ZDI header import of TZDXFile: a plain text file with one value per line in a
// fixed order, some metadata encoded only in the data set's file name.
#include <array>
#include <string_view>
#include <utility>

#include "platform/AsciiCase.h"
#include "modeldata/FileNames.h"
#include "modeldata/HeaderLists.h"
#include "modeldata/HeaderTime.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/IoError.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

namespace drovelin {

namespace {

constexpr std::int32_t kSecondsPer30DayMonth = 2592000;

// Lines of the file in order; reading past the end yields empty lines.
class LineCursor {
 public:
  explicit LineCursor(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::string next() { return next_ < lines_.size() ? lines_[next_++] : std::string(); }
  std::int32_t nextInt() { return platform::parseIntLenient(next()); }
  float nextFloat() { return static_cast<float>(platform::parseNumberLenient(next())); }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

struct KindLine {
  const char* start;
  std::int8_t filetype;
  std::int32_t dataPerVariable;
};
constexpr std::array<KindLine, 3> kKinds = {{{"F_2DD", 1, 1}, {"F_3D+", 2, 1}, {"F_FAC", 3, 3}}};

void decodeKindLine(const std::string& line, TZDXFile& h) {
  h.DataPerVariable = 1;
  if (!line.starts_with("F_")) {
    h.filetype = -1;
    h.fileversion = 1;
    return;
  }
  for (const KindLine& kind : kKinds) {
    if (line.starts_with(kind.start)) {
      h.filetype = kind.filetype;
      h.DataPerVariable = kind.dataPerVariable;
    }
  }
  h.fileversion = platform::parseIntLenient(charsAt(line, 6, static_cast<int>(line.size())));
}

// The file name ends with "hh?mm?ss?dd?mm?yyyy" and a four-character extension; L is the
// length of the whole path as given.
struct FileNameStamp {
  std::string hour, minute, second, day, month, year;

  explicit FileNameStamp(std::string_view path) {
    const int l = static_cast<int>(path.size());
    hour = charsAt(path, l - 22, 2);
    minute = charsAt(path, l - 19, 2);
    second = charsAt(path, l - 16, 2);
    day = charsAt(path, l - 13, 2);
    month = charsAt(path, l - 10, 2);
    year = charsAt(path, l - 7, 4);
  }
};

// Day and month checked against the calendar of 2015 (the year itself is not looked at).
bool isDateOf2015(std::int32_t day, std::int32_t month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

void decodeDateAndTime(const std::string& path, TZDXFile& h) {
  const FileNameStamp stamp(path);
  const auto number = [](const std::string& text) { return platform::parseIntLenient(text); };
  h.simdate = stamp.day + "." + stamp.month + "." + stamp.year;
  if (!isDateOf2015(number(stamp.day), number(stamp.month))) {
    h.simdate = "23.06.2015";
    h.simtime = "23:00:00";
  } else if (platform::containsIgnoreCase(path, "_SA_") || platform::containsIgnoreCase(path, "_SAFAC_")) {
    h.simtime = "23:00:00";
  } else {
    h.simtime = stamp.hour + ":" + stamp.minute + ":" + stamp.second;
  }
  h.TimeInfo.timevalue = headerTimeValue({.month = number(stamp.month),
                                          .day = number(stamp.day),
                                          .hour = number(stamp.hour),
                                          .minute = number(stamp.minute),
                                          .second = number(stamp.second)},
                                         kSecondsPer30DayMonth);
}

// Later matches override earlier ones, so "_BLDG_StaticData" wins over "_BLDG_".
void decodeContentAndState(const std::string& namePart, TZDXFile& h) {
  static constexpr std::array<std::pair<const char*, tSimFileContent>, 11> kContents = {{
      {"_AT_", fcAtmosphere},
      {"_FX_", fcSurface},
      {"_PHFX_", fcSurface},
      {"_SO_", fcSoil},
      {"_SA_", fcSolarAccess},
      {"_POLU_", fcPollutants},
      {"_VEG_", fcVegetation},
      {"_SRVL_", fcSorvel},
      {"_BLDG_", fcFacade},
      {"_BLDG_StaticData", fcFacadeStatic},
      {"_SAFAC_", fcFacadeSolarAccess},
  }};
  static constexpr std::array<std::pair<const char*, tSimFileState>, 3> kStates = {{
      {"CHECK", fsCheck},
      {"PANIC", fsPanicDump},
      {"(initialisation)", fsInitialisation},
  }};
  h.fileContent = fcUnknown;
  for (const auto& [code, content] : kContents) {
    if (platform::containsIgnoreCase(namePart, code)) h.fileContent = content;
  }
  h.SimFileState = fsNormal;
  for (const auto& [code, state] : kStates) {
    if (platform::containsIgnoreCase(namePart, code)) h.SimFileState = state;
  }
  h.canBuiltTimeSeries = h.fileContent >= fcAtmosphere && h.fileContent <= fcFacade;
}

// The base name is the name part without the time stamp and extension; solar access data
// carry a date only, static facade data neither.
std::string simulationBaseName(const std::string& namePart, tSimFileContent content) {
  std::size_t stampLength = 23;
  if (content == fcSolarAccess || content == fcFacadeSolarAccess) stampLength = 14;
  if (content == fcFacadeStatic) stampLength = 4;
  return namePart.substr(0, namePart.size() > stampLength ? namePart.size() - stampLength : 0);
}

void readGridAndVariables(LineCursor& lines, TZDXFile& h) {
  h.GridsI = lines.nextInt();
  h.GridsJ = lines.nextInt();
  h.GridsK = lines.nextInt();
  h.numberVars = lines.nextInt();
  h.nameVars.assign(boundedListLength(h.numberVars), {});
  for (std::string& name : h.nameVars) name = lines.next();
  // The counts never exceed the lists, so a damaged count cannot send a reader out of them.
  h.numberVars = static_cast<std::int32_t>(h.nameVars.size());
  splitNamesAndUnits(h);
  lines.next();  // unused line

  h.sizedx.assign(boundedListLength(h.GridsI), 0.0f);
  for (float& size : h.sizedx) size = lines.nextFloat();
  // The y sizes are stored from the last row to the first.
  h.sizedy.assign(boundedListLength(h.GridsJ), 0.0f);
  for (auto size = h.sizedy.rbegin(); size != h.sizedy.rend(); ++size) *size = lines.nextFloat();
  h.sizedz.assign(boundedListLength(h.GridsK), 0.0f);
  for (float& size : h.sizedz) size = lines.nextFloat();
  h.GridsI = static_cast<std::int32_t>(h.sizedx.size());
  h.GridsJ = static_cast<std::int32_t>(h.sizedy.size());
  h.GridsK = static_cast<std::int32_t>(h.sizedz.size());
}

void setImportDefaults(TZDXFile& h) {
  h.Georef_x = 0.0f;
  h.Georef_y = 0.0f;
  h.Locationname.clear();
  h.projectname = "unknown";
  h.Modelversion = "3.1";
  h.SimGUID = "0-not_defined";
  h.ModelRotation = -999.0f;
  h.Sunposition = -999.0f;
  h.WindInflow = -999.0f;
}

// Each slot consumes one line; only a line equal (in upper case) to the slot's own keyword
// opens its section, so a left-out section needs a placeholder line.
void readOptionalSections(LineCursor& lines, TZDXFile& h) {
  const auto opens = [&lines](std::string_view keyword) {
    return platform::asciiUpper(lines.next()) == keyword;
  };
  if (opens("%GEOREF")) {
    h.Georef_x = lines.nextFloat();
    h.Georef_y = lines.nextFloat();
  }
  if (opens("%LOCATION")) h.Locationname = lines.next();
  if (opens("%ROTATION")) h.ModelRotation = lines.nextFloat();
  if (opens("%SUNPOSITION")) h.Sunposition = lines.nextFloat();
  if (opens("%WINDINFLOW")) h.WindInflow = lines.nextFloat();
}

}  // namespace

std::int32_t TZDXFile::ImportZDIFile(const std::string& filename) {
  if (filename.empty()) return -1;
  const std::string zdiPath = changeFileExt(filename, ".ZDI");
  DataFilename = changeFileExt(zdiPath, ".ZDT");
  std::vector<std::string> fileLines;
  try {
    fileLines = platform::loadTextFile(existingPathIgnoringCase(zdiPath)).lines;
  } catch (const platform::IoError&) {
    return -2;
  }
  LineCursor lines(std::move(fileLines));

  InfoFilename = filename;
  Title = lines.next();
  decodeKindLine(Title, *this);
  if (filetype != -1) Title = lines.next();

  const std::string namePart = fileNamePart(filename);
  decodeDateAndTime(filename, *this);
  decodeContentAndState(namePart, *this);
  SimBaseID = simulationBaseName(namePart, fileContent);

  readGridAndVariables(lines, *this);
  setImportDefaults(*this);
  readOptionalSections(lines, *this);
  return 0;
}

}  // namespace drovelin
