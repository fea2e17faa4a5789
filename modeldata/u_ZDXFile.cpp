/*
 * Reads and writes the ZDX header of a model output: a container file whose metadata content info
 * marks it as a header, holding four groups of tagged values. read first checks that the file
 * exists, is readable and has content info beginning with "ZDX" in any case. It then opens the
 * container and fills the fields group by group, each reader calling Collectelements with its
 * element's name before reading tags. WriteFile sets the metadata, writes the same groups in the
 * same order and finalizes the file. The data file is taken to be the same name with the extension
 * .ZDT.
 */
#include "modeldata/u_ZDXFile.h"

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "container/UDataXStorage.h"
#include "modeldata/FileNames.h"
#include "modeldata/HeaderLists.h"
#include "modeldata/HeaderTime.h"
#include "platform/AsciiCase.h"
#include "platform/FileProblems.h"
#include "platform/IoError.h"

namespace drovelin {

namespace {

constexpr const char* kZDXContentInfo = "ZDX Klimorax Simulation Data Definition";
constexpr std::int32_t kZDXVersion = 101;
constexpr const char* kZDXRemark = "This file links to the ZDT file of the same name";

// Why the file is no ZDX header, or nothing when it is one. A file that cannot be read, or read
// as a container, gives no file type.
std::optional<tHeaderReadResult> whyNoZDXHeader(TDataXStorage& storage,
                                                const std::string& afilename) {
  using tStatus = tHeaderReadResult::tStatus;
  // The error_code overload reports a failure to query the path as false instead of throwing, so
  // an inaccessible path also ends as NoFile.
  std::error_code error;
  if (!std::filesystem::exists(afilename, error)) {
    return tHeaderReadResult(tStatus::NoFile, afilename);
  }
  if (const std::string problem = platform::whyUnreadable(afilename); !problem.empty()) {
    return tHeaderReadResult(tStatus::Unreadable, afilename, problem);
  }
  std::string contentInfo;
  try {
    contentInfo = storage.GetDataXFileMetadata(afilename).ContentInfo;
  } catch (const platform::IoError&) {
    // Unreadable as a container: no header, as a missing one is none.
  }
  // Only the first three letters are compared, so any content info starting with "zdx" or "ZDX"
  // passes, not just kZDXContentInfo.
  if (platform::startsWithIgnoreCase(contentInfo, "ZDX")) return std::nullopt;
  return tHeaderReadResult(tStatus::NotAHeader, afilename, contentInfo);
}

// Solar access, static facade, facade solar access and view-scape contents give false. Every other
// value gives true, including fcUnknown and values beyond the last enumerator.
bool contentCanBuildTimeSeries(tSimFileContent content) {
  switch (content) {
    case fcSolarAccess:
    case fcFacadeStatic:
    case fcFacadeSolarAccess:
    case fcViewScape:
      return false;
    default:
      return true;
  }
}

// Reads one axis: the list is sized to the count of cells, and the count becomes the number
// of sizes actually found in the tag.
void readSpacing(TDataXStorage& storage, const std::string& tag, std::int32_t& grids,
                 std::vector<float>& sizes) {
  sizes.assign(boundedListLength(grids), 0.0f);
  storage.GetTagValueAsFloatCollection(0, tag, "1", grids, sizes);
}

void readDataDescription(TDataXStorage& storage, TZDXFile& h) {
  storage.Collectelements("datadescription");
  // The 8-bit fields keep the low 8 bits of whatever integer the tag holds.
  h.filetype = static_cast<std::int8_t>(storage.GetTagValueAsInt(0, "data_type", 0));
  h.fileContent = static_cast<tSimFileContent>(storage.GetTagValueAsInt(0, "data_content", 0));
  h.zZeroAtTop = storage.GetTagValueAsBool(0, "data_zorientation", false);
  // Derived from the content, not stored: the writer writes no tag for it.
  h.canBuiltTimeSeries = contentCanBuildTimeSeries(h.fileContent);
  h.SimFileState = static_cast<tSimFileState>(storage.GetTagValueAsInt(0, "data_health_status", 0));
  h.SpatialDimensions = storage.GetTagValueAsInt(0, "data_spatial_dim", 0);
  h.GridsI = storage.GetTagValueAsInt(0, "nr_xdata", 0);
  h.GridsJ = storage.GetTagValueAsInt(0, "nr_ydata", 0);
  h.GridsK = storage.GetTagValueAsInt(0, "nr_zdata", 0);
  // The spacings come after the three counts because readSpacing sizes each list by its count.
  readSpacing(storage, "spacing_x", h.GridsI, h.sizedx);
  readSpacing(storage, "spacing_y", h.GridsJ, h.sizedy);
  readSpacing(storage, "spacing_z", h.GridsK, h.sizedz);
}

void readVariables(TDataXStorage& storage, TZDXFile& h) {
  storage.Collectelements("variables");
  // Defaults to 1 when the tag is absent, unlike the counts of the other groups, which default to
  // 0.
  h.DataPerVariable = storage.GetTagValueAsInt(0, "Data_per_variable", 1);
  h.numberVars = storage.GetTagValueAsInt(0, "nr_variables", 0);
  h.nameVars.assign(boundedListLength(h.numberVars), {});
  storage.GetTagValueAsStringCollection(0, "name_variables", "VAR", h.numberVars, h.nameVars);
  splitNamesAndUnits(h);
}

void readModelDescription(TDataXStorage& storage, TZDXFile& h) {
  storage.Collectelements("modeldescription");
  h.Title = storage.GetTagValueAsString(0, "title", "(unknown title)");
  h.SimBaseID = storage.GetTagValueAsString(0, "simulation_basename", "");
  h.simdate = storage.GetTagValueAsString(0, "simulation_date", "UNKNOWN_DATE");
  h.simtime = storage.GetTagValueAsString(0, "simulation_time", "UNKNOWN_TIME");
  h.projectname = storage.GetTagValueAsString(0, "projectname", "UNKNOWN_PROJECT");
  h.Locationname = storage.GetTagValueAsString(0, "locationname", "UNKNOWN_LOCATION");
  h.ModelRotation = storage.GetTagValueAsFloat(0, "model_rotation", 0.0f);
  h.Georef_Lat = storage.GetTagValueAsFloat(0, "location_georef_lat", 0.0f);
  h.Georef_Lon = storage.GetTagValueAsFloat(0, "location_georef_lon", 0.0f);
  // An absent zone reads as -1, while the member's own default is 0.
  h.GeorefXY_UTMZone = storage.GetTagValueAsInt(0, "location_georef_xy_utmzone", -1);
  h.Georef_x = storage.GetTagValueAsFloat(0, "location_georef_x", 0.0f);
  h.Georef_y = storage.GetTagValueAsFloat(0, "location_georef_y", 0.0f);
  // Must follow the date and time reads; without those tags the placeholders UNKNOWN_DATE and
  // UNKNOWN_TIME are what zdxTimeValue gets. Only timevalue is set; hour, minute, day, month and
  // year keep their values.
  h.TimeInfo.timevalue = zdxTimeValue(h.simdate, h.simtime);
}

void readReferences(TDataXStorage& storage, TZDXFile& h) {
  storage.Collectelements("klimorax_reference");
  // licenseholder is written by writeReferences but never read, so LicenseHolder keeps whatever it
  // held before read.
  h.Modelversion = storage.GetTagValueAsString(0, "klimorax_version", "UNKNOWN_VERSION");
  h.SimGUID = storage.GetTagValueAsString(0, "klimorax_GUID", "UNKNOWN_SIMGUID");
  storage.Collectelements("additional_info");
  // -999 marks a sun position or wind inflow absent from the file.
  h.Sunposition = storage.GetTagValueAsFloat(0, "sunposition", -999.0f);
  h.WindInflow = storage.GetTagValueAsFloat(0, "windinflow", -999.0f);
}

void writeDataDescription(TDataXStorage& storage, const TZDXFile& h) {
  storage.InitNewElement("datadescription");
  storage.AddTagAsInt("data_type", h.filetype);
  storage.AddTagAsInt("data_content", h.fileContent);
  storage.AddTagAsBool("data_zorientation", h.zZeroAtTop);
  storage.AddTagAsInt("data_health_status", h.SimFileState);
  storage.AddTagAsInt("data_spatial_dim", h.SpatialDimensions);
  storage.AddTagAsInt("nr_xdata", h.GridsI);
  storage.AddTagAsInt("nr_ydata", h.GridsJ);
  storage.AddTagAsInt("nr_zdata", h.GridsK);
  const auto addSizes = [&storage](const char* tag, const std::vector<float>& sizes) {
    // The count comes from the vector's size, not from GridsI, GridsJ or GridsK, so written
    // spacing lists and grid counts can disagree.
    storage.AddTagAsFloatCollection(tag, static_cast<std::int32_t>(sizes.size()), sizes);
  };
  addSizes("spacing_x", h.sizedx);
  addSizes("spacing_y", h.sizedy);
  addSizes("spacing_z", h.sizedz);
  storage.FinalizeElement();
}

void writeVariables(TDataXStorage& storage, const TZDXFile& h) {
  storage.InitNewElement("variables");
  storage.AddTagAsInt("Data_per_variable", h.DataPerVariable);
  storage.AddTagAsInt("nr_variables", h.numberVars);
  // WriteFile has already checked that numberVars lies between 0 and nameVars.size().
  storage.AddTagAsStringCollection("name_variables", h.numberVars, h.nameVars);
  storage.FinalizeElement();
}

void writeModelDescription(TDataXStorage& storage, const TZDXFile& h) {
  // No time value is written; read derives it again from simulation_date and simulation_time.
  storage.InitNewElement("modeldescription");
  storage.AddTagAsString("title", h.Title);
  storage.AddTagAsString("simulation_basename", h.SimBaseID);
  storage.AddTagAsString("simulation_date", h.simdate);
  storage.AddTagAsString("simulation_time", h.simtime);
  storage.AddTagAsString("projectname", h.projectname);
  storage.AddTagAsString("locationname", h.Locationname);
  storage.AddTagAsFloat("model_rotation", h.ModelRotation);
  storage.AddTagAsFloat("location_georef_lat", h.Georef_Lat);
  storage.AddTagAsFloat("location_georef_lon", h.Georef_Lon);
  // The model's own tools expect the location name a second time here; readers take the first.
  storage.AddTagAsString("locationname", h.Locationname);
  storage.AddTagAsInt("location_georef_xy_utmzone", h.GeorefXY_UTMZone);
  storage.AddTagAsFloat("location_georef_x", h.Georef_x);
  storage.AddTagAsFloat("location_georef_y", h.Georef_y);
  storage.FinalizeElement();
}

void writeReferences(TDataXStorage& storage, const TZDXFile& h) {
  storage.InitNewElement("klimorax_reference");
  storage.AddTagAsString("klimorax_version", h.Modelversion);
  storage.AddTagAsString("klimorax_GUID", h.SimGUID);
  storage.AddTagAsString("licenseholder", h.LicenseHolder);
  storage.FinalizeElement();
  storage.InitNewElement("additional_info");
  storage.AddTagAsFloat("sunposition", h.Sunposition);
  storage.AddTagAsFloat("windinflow", h.WindInflow);
  storage.FinalizeElement();
}

}  // namespace

tHeaderReadResult TZDXFile::read(const std::string& afilename) {
  using tStatus = tHeaderReadResult::tStatus;
  // One storage serves both the metadata check in whyNoZDXHeader and the reader opened below.
  TDataXStorage storage;
  if (std::optional<tHeaderReadResult> refusal = whyNoZDXHeader(storage, afilename)) {
    return *refusal;
  }
  // These two are set before the reader is opened, so a file that vanishes between the check and
  // InitXFileReader leaves only them changed.
  DataFilename = changeFileExt(afilename, ".ZDT");
  InfoFilename = afilename;
  try {
    // The file is checked again because it may have gone since whyNoZDXHeader. A reader that does
    // not return 1 also counts as Vanished.
    if (!std::filesystem::exists(afilename) || storage.InitXFileReader(afilename) != 1) {
      return {tStatus::Vanished, afilename};
    }
  } catch (const platform::IoError&) {
    return {tStatus::Vanished, afilename};  // gone or unreadable since the metadata read
  }
  // The groups are read in the same order WriteFile writes them.
  readDataDescription(storage, *this);
  readVariables(storage, *this);
  readModelDescription(storage, *this);
  readReferences(storage, *this);
  return {tStatus::Read, afilename};
}

std::int32_t TZDXFile::ReadFile(const std::string& afilename) {
  return read(afilename).code();
}

void TZDXFile::WriteFile(const std::string& afilename) const {
  // The check comes before any storage is made, so a bad header throws without creating afilename.
  // For example, numberVars 3 with 2 names throws, while numberVars 1 with 2 names passes.
  if (numberVars < 0 || static_cast<std::size_t>(numberVars) > nameVars.size()) {
    throw std::invalid_argument("TZDXFile::WriteFile: numberVars " + std::to_string(numberVars) +
                                " does not fit the " + std::to_string(nameVars.size()) +
                                " names of nameVars");
  }
  TDataXStorage storage;
  TDataXInfo metadata;
  metadata.ContentInfo = kZDXContentInfo;
  metadata.Version = kZDXVersion;
  metadata.Remark = kZDXRemark;
  // The metadata is set before the writer is opened; its content info starting with "ZDX" is what
  // lets read accept the file later.
  storage.SetDataXFileMetadata(metadata);
  storage.InitXFileWriter(afilename);
  writeDataDescription(storage, *this);
  writeVariables(storage, *this);
  writeModelDescription(storage, *this);
  writeReferences(storage, *this);
  storage.FinalizeXDataFile();
}

std::int32_t TZDXFile::GetLayerSize() const {
  // A plain 32-bit product; unsigned arithmetic makes an overflow wrap instead of being
  // undefined. Readers of the values file check the grid on their own (TZDTFile).
  const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  // Example: 1000 × 1000 × 100 × 3 = 300000000 fits. 2000 × 2000 × 200 × 3 = 2400000000 exceeds
  // 2147483647 and comes back as 2400000000 − 4294967296 = −1894967296.
  return static_cast<std::int32_t>(u(GridsI) * u(GridsJ) * u(GridsK) * u(DataPerVariable));
}

std::string TZDXFile::ContentAsShortID() const {
  static constexpr std::array<const char*, 18> kShortIDs = {
      "XX",   "AT",    "FX", "SO",  "POLU", "SRVL", "VEG",  "FAC",    "SA",
      "BLDG", "SAFAC", "RD", "IVS", "PHX",  "TOLV", "NEST", "BRGRID", "BRWIND"};
  // The 18 IDs follow the 18 tSimFileContent enumerators in order; for example, fcSolarAccess (8)
  // gives "SA". A data_content read from the file past the last enumerator falls back to "XX".
  const auto ordinal = static_cast<std::size_t>(fileContent);
  return ordinal < kShortIDs.size() ? kShortIDs[ordinal] : "XX";
}

}  // namespace drovelin
