/*
 * Turns a ZDX header into an ordered JSON object whose keys keep the insertion order below, so the
 * output order is fixed. Single-precision fields go through number, which writes non-finite values
 * as null and finite ones as the double read from their shortest decimal. Enums become their
 * integer values, and the reader's code is added last as result.
 */
#include "cli/HeaderJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace drovelin::cli {

namespace {

// A single-precision value as the shortest decimal that reads back to it, so 0.1f shows as
// 0.1 and not as the 0.10000000149011612 of its double widening.
nlohmann::ordered_json number(float value) {
  // JSON has no NaN or infinity, so these values become null.
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  // The last byte is kept free for the terminator. to_chars gives the shortest text that reads
  // back as the same float, for example "0.1" for 0.1f, and strtod then turns that text into the
  // double 0.1.
  const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

nlohmann::ordered_json numbers(const std::vector<float>& values) {
  auto list = nlohmann::ordered_json::array();
  for (float value : values) list.push_back(number(value));
  return list;
}

}  // namespace

nlohmann::ordered_json headerJson(const TZDXFile& h, std::int32_t result) {
  nlohmann::ordered_json j;
  j["DataFilename"] = h.DataFilename;
  j["InfoFilename"] = h.InfoFilename;
  j["filetype"] = h.filetype;
  j["fileContent"] = static_cast<int>(h.fileContent);
  j["fileversion"] = h.fileversion;
  j["canBuiltTimeSeries"] = h.canBuiltTimeSeries;
  j["SimBaseID"] = h.SimBaseID;
  j["SimFileState"] = static_cast<int>(h.SimFileState);
  j["SpatialDimensions"] = h.SpatialDimensions;
  j["GridsI"] = h.GridsI;
  j["GridsJ"] = h.GridsJ;
  j["GridsK"] = h.GridsK;
  j["sizedx"] = numbers(h.sizedx);
  j["sizedy"] = numbers(h.sizedy);
  j["sizedz"] = numbers(h.sizedz);
  j["numberVars"] = h.numberVars;
  j["DataPerVariable"] = h.DataPerVariable;
  j["nameVars"] = h.nameVars;
  j["UnitVars"] = h.UnitVars;
  j["zZeroAtTop"] = h.zZeroAtTop;
  j["Title"] = h.Title;
  j["simdate"] = h.simdate;
  j["simtime"] = h.simtime;
  j["TimeInfo"] = {{"timevalue", h.TimeInfo.timevalue}, {"hour", h.TimeInfo.hour},
                   {"minute", h.TimeInfo.minute},       {"day", h.TimeInfo.day},
                   {"month", h.TimeInfo.month},         {"year", h.TimeInfo.year}};
  j["projectname"] = h.projectname;
  j["Modelversion"] = h.Modelversion;
  j["SimGUID"] = h.SimGUID;
  j["LicenseHolder"] = h.LicenseHolder;
  j["Georef_Lat"] = number(h.Georef_Lat);
  j["Georef_Lon"] = number(h.Georef_Lon);
  j["GeorefXY_UTMZone"] = h.GeorefXY_UTMZone;
  j["Georef_x"] = number(h.Georef_x);
  j["Georef_y"] = number(h.Georef_y);
  j["Locationname"] = h.Locationname;
  j["ModelRotation"] = number(h.ModelRotation);
  j["Sunposition"] = number(h.Sunposition);
  j["WindInflow"] = number(h.WindInflow);
  j["result"] = result;
  return j;
}

}  // namespace drovelin::cli
