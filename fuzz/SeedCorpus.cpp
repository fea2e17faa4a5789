/*
 * Builds each fuzz target's seed inputs by running the project's own writers into the fuzz scratch
 * folder and reading each file back as bytes. The demo canyon header is generated once in
 * seedInputs and shared by the container, model, legacy and footprint seeds. The legacy header
 * text is laid out by hand from that header. The values and footprint seeds put in front the
 * binary prefix their targets parse, and the jobs files are literal text. Several seeds write the
 * same scratch names, so each file is read back at once, before the next seed overwrites it.
 */
#include "fuzz/SeedCorpus.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "container/UDataXStorage.h"
#include "fuzz/FuzzInputFile.h"
#include "modeldata/DemoModelGenerator.h"
#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "output/tFootprintOutput.h"
#include "output/u_tTraOutFile.h"
#include "platform/FormatSettings.h"
#include "platform/Numbers.h"
#include "project/u_tTRAFile.h"
#include "transport/tFootprintSums.h"
#include "transport/tGridGeometry.h"
#include "transport/tResolvedFields.h"

namespace drovelin::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters one byte per char, with no terminator.
Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Writes a file in the scratch folder with `write` and returns its bytes.
template <class Writer>
Bytes written(const std::string& name, Writer write) {
  const std::filesystem::path path = FuzzInputFile::beside(name);
  // The writer gets the path as a string. The no-op writers in footprintPairInput only read back a
  // file that an earlier call left there.
  write(path.string());
  std::ifstream file(path, std::ios::binary);
  // Reads the whole file in binary. A file that does not exist gives an empty list, because the
  // stream fails at once.
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The project shared by every project-shaped seed. The model data path need not exist, because the
// seeds only save this project.
tTRAFile sampleProject() {
  tTRAFile project;
  project.setDetectorValues(40.5, 41.5, 38, 39, 6, 8);
  project.setPartCount(6000000);
  project.setOutputInterval(600);
  project.setDuration(1200);
  project.setZDXFile("/data/model/atm/DemoCanyon.ZDX");
  return project;
}

// The header of the smallest canyon model the generator makes.
TZDXFile demoHeader() {
  // A 3 x 3 x 4 grid with the flat preset keeps this header small, and every seed built from it.
  DemoModelOptions options;
  options.gridsI = 3;
  options.gridsJ = 3;
  options.gridsK = 4;
  options.preset = DemoModelOptions::Preset::Flat;
  // The generator's file is read back here. Later, the model_header seed of the same name
  // overwrites it with the header's own writer.
  const std::string path = FuzzInputFile::beside("demo.ZDX").string();
  DemoModelGenerator::write(path, options);
  TZDXFile header;
  header.ReadFile(path);
  return header;
}

// One element of every kind of block tag, and collections.
void writeBlockTags(const std::string& path) {
  TDataXStorage writer;
  TDataXInfo info;
  info.ContentInfo = "Blocks";
  info.Version = 1;
  writer.SetDataXFileMetadata(info);
  writer.InitXFileWriter(path);
  writer.InitNewElement("Blocks");
  // In each matrix tag, the three numbers after the name agree with the shape of the data that
  // follows; here 2 x 2 x 1 for a 2 x 2 list.
  writer.AddTagAsFloatMatrix("fm", 2, 2, 1, {{1, 2}, {3, 4}});
  writer.AddTagAsIntMatrix("im", 2, 2, 1, {{1, 2}, {3, 4}});
  writer.AddTagAsBoolMatrix("bm", 2, 1, 1, {{true}, {false}});
  // One string holds a space and one a double quote, so the writer's quoting appears in the seed.
  writer.AddTagAsStringMatrix("sm", 2, 1, 1, {{"a b"}, {"c\"d"}});
  const TArray3DFloat floats = {{{0.0f, 5.0f}}, {{1.5f, 0.0f}}};
  // Each Spare tag gets a default value and data holding both that default and other values, so
  // the seed has cells equal to the default and cells that differ.
  writer.AddTagAsSpareMatrix("sf", 2, 1, 2, 0.0f, floats);
  writer.AddTagAsSpareMatrix2F("sf2", 2, 1, 2, 0.0f, floats, floats);
  const TArray3DInt ints = {{{0, 7}}, {{-3, 0}}};
  writer.AddTagAsSpareMatrix2I("si2", 2, 1, 2, 0, ints, ints);
  const TArray3DString texts = {{{"-", "x"}}, {{"y z", "-"}}};
  writer.AddTagAsSpareMatrix1S("ss", 2, 1, 2, "-", texts);
  writer.AddTagAsSpareMatrix3S("ss3", 2, 1, 2, "-", texts, texts, texts);
  // A 3 x 2 bitmap with two pixels set, written once with the flag true and once false.
  platform::Bitmap24 bitmap(3, 2);
  bitmap.setPixel(1, 0, 0x0000FF);
  bitmap.setPixel(2, 1, 0xFF0000);
  writer.AddTagAsBitmap("rle", true, &bitmap);
  writer.AddTagAsBitmap("raw", false, &bitmap);
  std::vector<std::uint8_t> binary(100);
  // The bytes are n * 7 taken modulo 256, which gives varied values. From n = 37 the product
  // wraps: 37 * 7 = 259 is stored as 3.
  for (std::size_t n = 0; n < binary.size(); ++n) binary[n] = static_cast<std::uint8_t>(n * 7);
  writer.AddTagAsBinary("bin", binary);
  writer.FinalizeElement();
  writer.InitNewElement("Lists");
  // The count passed before each list equals the list's length: 3 floats, 2 ints, 2 strings.
  writer.AddTagAsFloatCollection("floats", 3, {1.5f, -2, 3});
  writer.AddTagAsIntCollection("ints", 2, {4, -5});
  writer.AddTagAsStringCollection("texts", 2, {"a (m)", "b"});
  writer.AddTagAsBool("flag", true);
  writer.FinalizeElement();
  // The file is complete only after this call, which is when written() reads it back.
  writer.FinalizeXDataFile();
}

// A project file as older programs wrote it, without the lines around the header fields.
Bytes legacyProjectFile() {
  // The project is saved first, then the first "<Header>" line and the first "</Header>" line are
  // cut out, each with its CRLF.
  const Bytes current =
      written("legacy.tra", [](const std::string& path) { sampleProject().SaveToFile(path); });
  std::string text(current.begin(), current.end());
  // Taking each line as a std::string makes line.size() include the two CRLF bytes that are
  // erased.
  for (const std::string line : {"<Header>\r\n", "</Header>\r\n"})
    text.erase(text.find(line), line.size());
  return bytesOf(text);
}

// The legacy layout of a header: one value per line, the y sizes last row first, and the five
// optional sections.
std::string legacyText(const TZDXFile& h, bool withKindLine) {
  std::string text;
  // Every value gets its own CRLF-ended line. Counts and sizes go through the same
  // platform::formatGeneral call.
  const auto line = [&text](const std::string& value) { text += value + "\r\n"; };
  const auto number = [&line](double value) { line(platform::formatGeneral(value)); };
  // withKindLine chooses the fuller layout: a kind line first, then the five % sections after the
  // sizes. Without it the text ends after the z sizes.
  if (withKindLine) line("F_3D+4");
  line(h.Title);
  for (const std::int32_t count : {h.GridsI, h.GridsJ, h.GridsK, h.numberVars}) number(count);
  // One line per variable, the name followed by its unit in parentheses; variable u with unit m/s
  // gives "u(m/s)".
  for (std::int32_t v = 0; v < h.numberVars; ++v) line(h.nameVars[v] + "(" + h.UnitVars[v] + ")");
  line("-");
  for (const float size : h.sizedx) number(size);
  for (auto size = h.sizedy.rbegin(); size != h.sizedy.rend(); ++size) number(*size);
  for (const float size : h.sizedz) number(size);
  if (!withKindLine) return text;
  line("%GEOREF");
  number(h.Georef_x);
  number(h.Georef_y);
  line("%LOCATION");
  line(h.Locationname);
  line("%ROTATION");
  number(h.ModelRotation);
  line("%SUNPOSITION");
  number(h.Sunposition);
  line("%WINDINFLOW");
  number(h.WindInflow);
  return text;
}

Bytes valuesFileInput() {
  // A 3 x 2 x 2 grid has 12 cells. The first variable holds 0 to 11, and the second holds 0, -0.5,
  // ... down to -5.5.
  const TZDTFile::Grid grid{3, 2, 2};
  std::vector<std::vector<float>> variables(2, std::vector<float>(12));
  for (std::size_t n = 0; n < 12; ++n) {
    variables[0][n] = static_cast<float>(n);
    variables[1][n] = -0.5f * static_cast<float>(n);
  }
  Bytes input;
  // The 16-byte prefix that fuzzValuesFile parses: grid i, j and k, then variable 1, each as four
  // bytes, lowest first. The value 3 becomes 03 00 00 00.
  for (const std::int32_t value : {grid.i, grid.j, grid.k, 1}) {
    for (int b = 0; b < 4; ++b) input.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
  }
  // The ZDT file's own bytes follow the prefix.
  const Bytes file = written(
      "values.ZDT", [&](const std::string& path) { TZDTFile::Write(path, grid, variables); });
  input.insert(input.end(), file.begin(), file.end());
  return input;
}

// A text output of ii x jj cells in one layer with two fields. textOutput(0, 0) leaves the size
// lists and the field data empty for the empty seed.
tTraOutFile textOutput(std::int32_t ii, std::int32_t jj) {
  tTraOutFile output;
  output.fII = ii;
  output.fJJ = jj;
  output.fKK = 1;
  output.fDetector = {40.5, 41.5, 38, 39, 6, 8};
  output.fdx.assign(static_cast<std::size_t>(ii), 2.0);
  output.fdy.assign(static_cast<std::size_t>(jj), 2.5);
  output.fdz = {1.0};
  // The project name and one field description contain &, <, > and a double quote, so the written
  // text holds characters that need escaping.
  output.fProject = "Canyon & <Court>";
  output.fSimTime = "2015-06-23 14:00:00";
  const auto field = [&](const char* name, const char* description, double scale) {
    tOut2D out{name, description, "1/m2", {}};
    out.fData.assign(static_cast<std::size_t>(ii),
                     std::vector<double>(static_cast<std::size_t>(jj)));
    for (std::int32_t i = 0; i < ii; ++i) {
      // Each value is scale * (i + 10 * j); cell (1, 2) of the first field holds 0.000123456 * 21.
      for (std::int32_t j = 0; j < jj; ++j) out.fData[i][j] = scale * (i + 10 * j);
    }
    return out;
  };
  output.fOutList.push_back(field("flxFootprint", "Flux Footprint", 0.000123456));
  output.fOutList.push_back(field("conFootprint", "Concentration \"C\"", 1.0 / 3.0));
  return output;
}

// A footprint model data pair as a run writes it at the end of an interval on the demo model,
// with two arrivals or none, in the input form of fuzzFootprintPair. The output writer switches
// the process to its formats; they are switched back, so that no other seed depends on the order.
Bytes footprintPairInput(const TZDXFile& aModel, bool aArrivals) {
  const tGridGeometry geometry(aModel);
  const tResolvedFields fields = tResolvedFields::load(aModel, geometry);
  tFootprintSums sums(aModel.GridsI, aModel.GridsJ, aModel.GridsK);
  if (aArrivals) {
    // Two arrivals in different cells and layers; the second one carries a negative value.
    sums.add({{1, 1, 0}, 0.5, 2.0});
    sums.add({{2, 1, 1}, 1.5, -4.0});
  }
  // Normalised by 1000, the same count passed below as particlesReleased.
  sums.normalise(1000);
  const tDetector detector{2, 4, 2, 4, 2, 3};
  const std::string name = aArrivals ? "VirtPart_arrivals" : "VirtPart_none";
  const platform::FormatSettings formats = platform::currentFormatSettings();
  // The output lands in the scratch folder as name.ZDX and name.ZDT, which the two reads below
  // pick up.
  tFootprintOutput::writeOutput({.header = aModel,
                                 .detector = detector,
                                 .simTime = 42178.5,
                                 .fields = fields,
                                 .sums = sums,
                                 .particlesReleased = 1000},
                                FuzzInputFile::beside(""), FuzzInputFile::beside(name).string(),
                                true);
  platform::setFormatSettings(formats);
  // The empty writer does nothing, so written() only returns the bytes that writeOutput left.
  const Bytes header = written(name + ".ZDX", [](const std::string&) {});
  const Bytes values = written(name + ".ZDT", [](const std::string&) {});
  // The layout is four bytes giving the header size, lowest first, then the header, then the
  // values. A 300-byte header gives 2C 01 00 00.
  Bytes input(4 + header.size() + values.size());
  for (std::size_t b = 0; b < 4; ++b)
    input[b] = static_cast<std::uint8_t>(header.size() >> (8 * b));
  // The inner copy returns the position just past the header, and the values are copied from
  // there.
  std::copy(values.begin(), values.end(),
            std::copy(header.begin(), header.end(), input.begin() + 4));
  return input;
}

// Jobs files as the README shows them, and one with every column, quoted fields, comments and
// counts in the forms the command line takes.
constexpr const char* kProjectJobs =
    "project,weight,seed\r\n"
    "p.tra,412.5,\r\n"
    "p.tra,530.0,7\r\n";
// Runs with the model column; each run names its own output folder.
constexpr const char* kModelJobs =
    "model,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration,output\r\n"
    "m.ZDX,61,63,33,35,6,8,2000000,600,1200,runs/canyon_low\r\n"
    "m.ZDX,61,63,33,35,10,12,2000000,600,1200,runs/canyon_high\r\n";
// Uses LF endings, a comment line and a blank line, counts in exponent form and as a quoted number
// with comma groups, an empty seed and a very large seed, and a quoted output containing a comma.
// m.ZDX and p.tra are the files that fuzzJobsFile writes beside the jobs file.
constexpr const char* kEveryColumnJobs =
    "# every column\n"
    "model,project,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration,estimator,"
    "age_limit,sub_step_fraction,seed,weight,output\n"
    "\n"
    "m.ZDX,,1,2,1,2,1,2,3e6,6e2,1200,reflecting,900,0.0025,,1.5,\"out, first\"\n"
    ",p.tra,,,,,,,,,,specified,,,18446744073709551615,0,\n"
    "\"m.ZDX\",,1,2,1,2,1,2,\"3,000,000\",600,1200,,,,,,\n";

}  // namespace

std::vector<CorpusInput> seedInputs() {
  // Generated once; the seeds below copy it into their writers.
  const TZDXFile header = demoHeader();
  // Each helper turns a value into a writer for written(), capturing a copy so the lambda does not
  // depend on the argument's lifetime.
  const auto writtenHeader = [](const TZDXFile& h) {
    return [h](const std::string& path) { h.WriteFile(path); };
  };
  const auto savedProject = [](const tTRAFile& project) {
    return [project](const std::string& path) { project.SaveToFile(path); };
  };
  const auto savedOutput = [](const tTraOutFile& output) {
    return [output](const std::string& path) { output.SaveToFile(path); };
  };
  // The elements of a braced list are built in order, so each seed's file is written and read back
  // before the next entry reuses a scratch name such as project.tra. The first field is the folder
  // that make_seed_corpus creates under FOLDER.
  return {
      {"container", "project.tra", written("project.tra", savedProject(sampleProject()))},
      {"container", "model.ZDX", written("model.ZDX", writtenHeader(header))},
      {"container", "blocks.zml", written("blocks.zml", writeBlockTags)},
      {"container", "legacy.tra", legacyProjectFile()},
      {"model_header", "demo.ZDX", written("demo.ZDX", writtenHeader(header))},
      {"model_header", "empty.ZDX", written("empty.ZDX", writtenHeader(TZDXFile()))},
      {"legacy_header", "full.ZDI",
       bytesOf("Demo_AT_14.30.00 23.06.2015.ZDI\n" + legacyText(header, true))},
      {"legacy_header", "old.ZDI",
       bytesOf("Old_SA_run 23.06.2015.ZDI\n" + legacyText(header, false))},
      {"values_file", "values.ZDT", valuesFileInput()},
      {"text_output", "two_fields_packed.xml",
       written("two_fields_packed.xml", savedOutput(textOutput(2, 3)))},
      {"text_output", "empty_packed.xml",
       written("empty_packed.xml", savedOutput(textOutput(0, 0)))},
      {"project_file", "project.tra", written("project.tra", savedProject(sampleProject()))},
      {"project_file", "empty.tra", written("empty.tra", savedProject(tTRAFile()))},
      {"jobs_file", "projects.csv", bytesOf(kProjectJobs)},
      {"jobs_file", "models.csv", bytesOf(kModelJobs)},
      {"jobs_file", "every_column.csv", bytesOf(kEveryColumnJobs)},
      {"footprint_pair", "arrivals.ZDX", footprintPairInput(header, true)},
      {"footprint_pair", "no_arrival.ZDX", footprintPairInput(header, false)},
  };
}

}  // namespace drovelin::fuzz
