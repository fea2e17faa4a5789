#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modeldata/tHeaderReadResult.h"

namespace drovelin {

enum tSimFileState : std::uint8_t {
  fsNormal = 0,
  fsCheck = 1,
  fsInitialisation = 2,
  fsPanicDump = 3,
};

enum tSimFileContent : std::uint8_t {
  fcUnknown = 0,
  fcAtmosphere,
  fcSurface,
  fcSoil,
  fcPollutants,
  fcSorvel,
  fcVegetation,
  fcFacade,
  fcSolarAccess,
  fcFacadeStatic,
  fcFacadeSolarAccess,
  fcRadiation,
  fcViewScape,
  fcPhotocat,
  fcTolvane,
  fcNestingData,
  fcBrindleGridding,
  fcBrindleWindSectors,
};

struct TTimeInfo {
  std::int64_t timevalue = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
};

// The model data header (ZDX) of one output time of the microclimate model.
class TZDXFile {
 public:
  std::string DataFilename;
  std::string InfoFilename;
  std::int8_t filetype = -1;
  tSimFileContent fileContent = fcUnknown;
  std::int32_t fileversion = 0;
  bool canBuiltTimeSeries = false;
  std::string SimBaseID;
  tSimFileState SimFileState = fsNormal;
  std::int32_t SpatialDimensions = 0;
  std::int32_t GridsI = 0;
  std::int32_t GridsJ = 0;
  std::int32_t GridsK = 0;
  std::vector<float> sizedx;
  std::vector<float> sizedy;
  std::vector<float> sizedz;
  std::int32_t numberVars = 0;
  std::int32_t DataPerVariable = 0;
  std::vector<std::string> nameVars;
  std::vector<std::string> UnitVars;
  bool zZeroAtTop = false;
  std::string Title;
  std::string simdate;
  std::string simtime;
  TTimeInfo TimeInfo;
  std::string projectname;
  std::string Modelversion;
  std::string SimGUID;
  std::string LicenseHolder;
  float Georef_Lat = 0.0f;
  float Georef_Lon = 0.0f;
  std::int32_t GeorefXY_UTMZone = 0;
  float Georef_x = 0.0f;
  float Georef_y = 0.0f;
  std::string Locationname;
  float ModelRotation = 0.0f;
  float Sunposition = 0.0f;
  float WindInflow = 0.0f;

  // Fills the header from a ZDX file. When it cannot, the result says why, naming the file; the
  // fields are untouched unless the file vanished while it was read, when only DataFilename and
  // InfoFilename are set.
  tHeaderReadResult read(const std::string& afilename);
  // read() as a code: 0 read; -1 not a ZDX header (fields untouched); -2 the file vanished while
  // reading.
  std::int32_t ReadFile(const std::string& afilename);
  // Throws platform::IoError when the file cannot be written.
  void WriteFile(const std::string& afilename) const;
  // 0 imported; -1 empty name; -2 the ZDI file cannot be opened.
  std::int32_t ImportZDIFile(const std::string& filename);
  // GridsI * GridsJ * GridsK * DataPerVariable in 32-bit arithmetic.
  std::int32_t GetLayerSize() const;
  std::string ContentAsShortID() const;
};

}  // namespace drovelin
