/*
 * Tests the results window by saving small text outputs and loading them through dialog answers
 * queued in ScriptedDialogs. The tests trigger actions and set controls by their object names.
 * Each test gets a fresh scratch folder, dialogs and window. open() writes a file, queues its path
 * and triggers a_open; redraw() sets the output, axis and offset, then triggers a_redraw. The
 * checks cover loading, profiles, maps, the sensor profile, CSV export and saved pictures.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GuiTestSupport.h"
#include "app/tColourScale.h"
#include "app/u_tGraph.h"
#include "output/u_tTraOutFile.h"
#include "support/ScratchDir.h"

namespace drovelin::test {
namespace {

// A text output on a grid of equal cells, holding the given fields.
tTraOutFile textOutput(int aII, int aJJ, double aWidth, const std::vector<tOut2D>& aFields) {
  tTraOutFile file;
  file.fII = aII;
  file.fJJ = aJJ;
  file.fKK = 1;
  file.fdx.assign(static_cast<std::size_t>(aII), aWidth);
  file.fdy.assign(static_cast<std::size_t>(aJJ), aWidth);
  file.fdz.assign(1, 2.0);
  // Detector bounds in the order xMin, xMax, yMin, yMax, zMin, zMax, as the label checks below
  // read them.
  file.fDetector = {1.5, 2.0, 3.25, 4.0, 0.5, 1.0};
  file.fProject = "test";
  file.fSimTime = "2018-06-21 06:10:00";
  file.fOutList = aFields;
  return file;
}

// Rows F[0][.] = (1, 1), F[1][.] = (2, 0), F[2][.] = (0, 0) on cells of 10 m.
tTraOutFile threeByTwo() {
  // Flux totals: S = 4, column sums per i are (2, 2, 0) and row sums per j are (3, 1); the
  // concentration field sums to zero.
  return textOutput(3, 2, 10.0,
                    {{"flxFootprint", "Flux footprint", "%", {{1, 1}, {2, 0}, {0, 0}}},
                     {"conFootprint", "Concentration footprint", "%", {{0, 0}, {0, 0}, {0, 0}}}});
}

class ResultsWindowTest : public ::testing::Test {
 protected:
  ResultsWindowTest() : window(dialogs) {}

  template <typename T>
  T* child(const char* aName) {
    // A missing child is reported as a test failure together with its name, and null is returned.
    T* found = window.findChild<T*>(QString::fromLatin1(aName));
    EXPECT_NE(found, nullptr) << aName;
    return found;
  }
  QAction* action(const char* aName) { return child<QAction>(aName); }

  // The file is saved before its path is queued, because a_open asks the dialog and then loads at
  // once.
  void open(const tTraOutFile& aFile, const std::string& aName = "output_packed.xml") {
    aFile.SaveToFile(dir.path(aName));
    dialogs.answerFile(dir.path(aName));
    action("a_open")->trigger();
  }
  void redraw(int aOutput, int aAxis, double aOffset) {
    child<QComboBox>("cb_outputs")->setCurrentIndex(aOutput);
    child<QComboBox>("cb_axis")->setCurrentIndex(aAxis);
    child<QDoubleSpinBox>("se_offset")->setValue(aOffset);
    action("a_redraw")->trigger();
  }
  QString axisTitle(Qt::Orientation aOrientation) {
    return window.Chart1()->axes(aOrientation).constFirst()->titleText();
  }

  ScratchDir dir;
  ScriptedDialogs dialogs;
  // Members are built in declaration order, so dialogs exists before the window is constructed
  // with it.
  TgraphFrm window;
};

TEST_F(ResultsWindowTest, OpeningFillsTheListAndTheDetectorAndEnablesTheOutputActions) {
  // Before any file is loaded, only a_open is usable.
  for (const char* name : {"a_save", "a_redraw", "a_ExportCSV"}) {
    EXPECT_FALSE(action(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(action("a_open")->isEnabled());
  EXPECT_EQ(child<QLabel>("l_xMin")->text(), QStringLiteral("xMin:"));

  open(threeByTwo());

  EXPECT_EQ(dialogs.informations, QStringList{QStringLiteral("Data loaded!")});
  const QComboBox* outputs = child<QComboBox>("cb_outputs");
  ASSERT_EQ(outputs->count(), 2);
  EXPECT_EQ(outputs->itemText(0), QStringLiteral("Flux footprint"));
  EXPECT_EQ(outputs->itemText(1), QStringLiteral("Concentration footprint"));
  // Labels show each bound in short form, so 2.0 appears as "2".
  EXPECT_EQ(child<QLabel>("l_xMin")->text(), QStringLiteral("xMin: 1.5"));
  EXPECT_EQ(child<QLabel>("l_xMax")->text(), QStringLiteral("xMax: 2"));
  EXPECT_EQ(child<QLabel>("l_yMin")->text(), QStringLiteral("yMin: 3.25"));
  EXPECT_EQ(child<QLabel>("l_zMax")->text(), QStringLiteral("zMax: 1"));
  for (const char* name : {"a_save", "a_redraw", "a_ExportCSV"}) {
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  }
}

TEST_F(ResultsWindowTest, AFailedLoadShowsTheErrorAndKeepsThePreviousFile) {
  open(threeByTwo());
  // A well-formed XML file without output data, which the loader must reject.
  const std::string broken = dir.write("broken_packed.xml", "<?xml version=\"1.0\"?><nothing/>");
  dialogs.answerFile(broken);
  action("a_open")->trigger();

  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("broken_packed.xml")));
  EXPECT_EQ(dialogs.informations.size(), 1);  // only the first "Data loaded!"
  EXPECT_EQ(child<QComboBox>("cb_outputs")->count(), 2);
  EXPECT_EQ(window.traOutFile().fOutList.size(), 2u);
  EXPECT_EQ(window.traOutFile().fII, 3);
  // The earlier file still draws: at offset 5 all three columns, at 10, 20 and 30 m, remain beyond
  // the offset.
  redraw(0, TgraphFrm::IntegrateOverX, 5.0);
  EXPECT_EQ(window.Series1()->count(), 3);
}

struct RedrawCase {
  const char* name;
  int axis;
  double offset;
  QList<QPointF> points;  // in the order the line holds them
  const char* bottomTitle;
};

class ProfileRedraw : public ResultsWindowTest, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(ProfileRedraw, PlotsTheIntegratedFootprintAgainstTheDistance) {
  const RedrawCase& c = GetParam();
  open(threeByTwo());
  redraw(0, c.axis, c.offset);

  EXPECT_EQ(window.Series1()->points(), c.points);
  EXPECT_EQ(window.Series2()->count(), 0);
  EXPECT_EQ(window.Chart1()->title(), QStringLiteral("Flux footprint"));
  EXPECT_EQ(axisTitle(Qt::Horizontal), QString::fromLatin1(c.bottomTitle));
  EXPECT_EQ(axisTitle(Qt::Vertical), QStringLiteral("Integrated value [%]"));
  // The profile kept by the window has one entry per plotted point.
  EXPECT_EQ(window.integratedProfile().size(), static_cast<std::size_t>(c.points.size()));
}

INSTANTIATE_TEST_SUITE_P(
    ThreeByTwo, ProfileRedraw,
    ::testing::Values(
        // S = 4, profile (0.5, 0.5, 0), distances 30, 20, 10 less the offset.
        RedrawCase{
            "OverXOffset5", 0, 5.0, {{5, 0}, {15, 50}, {25, 50}}, "Distance in x-Direction [m]"},
        // Only the first cell lies beyond 25 m.
        RedrawCase{"OverXOffset25", 0, 25.0, {{5, 50}}, "Distance in x-Direction [m]"},
        // The initial offset plots every cell, the nearest at one cell width.
        RedrawCase{
            "OverXOffset0", 0, 0.0, {{10, 0}, {20, 50}, {30, 50}}, "Distance in x-Direction [m]"},
        // Rows: 3 of 4 in j = 0, 1 of 4 in j = 1.
        RedrawCase{"OverYOffset5", 1, 5.0, {{5, 25}, {15, 75}}, "Distance in y-Direction [m]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsWindowTest, AFieldWithoutATotalGivesAProfileOfZeros) {
  open(threeByTwo());
  redraw(1, TgraphFrm::IntegrateOverX, 0.0);
  // With a total of zero every share is 0, and every cell is plotted at offset 0.
  EXPECT_EQ(window.Series1()->points(), (QList<QPointF>{{10, 0}, {20, 0}, {30, 0}}));
}

TEST_F(ResultsWindowTest, TheMapColoursEveryPositiveCellFromGreenToRed) {
  open(threeByTwo());
  // Map points sit at each cell's lower corner, i * 10 and j * 10, whatever the offset.
  redraw(0, TgraphFrm::IntegrateOverZ, 5.0);

  const QScatterSeries* map = window.Series2();
  ASSERT_EQ(map->points(), (QList<QPointF>{{0, 0}, {10, 0}, {0, 10}}));
  // Colours follow value / largest: 2 of 2 is pure red, and 1 of 2 is halfway, (128, 128, 0).
  const QColor expected[] = {QColor(128, 128, 0), QColor(255, 0, 0), QColor(128, 128, 0)};
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(
        map->pointConfiguration(n).value(QXYSeries::PointConfiguration::Color).value<QColor>(),
        expected[n])
        << n;
  }
  // The map and the line profile never share a redraw; drawing one empties the other.
  EXPECT_EQ(window.Series1()->count(), 0);
  EXPECT_EQ(axisTitle(Qt::Horizontal), QStringLiteral("x-Direction [m]"));
  EXPECT_EQ(axisTitle(Qt::Vertical), QStringLiteral("y-Direction [m]"));
}

TEST_F(ResultsWindowTest, RedrawWithoutAnAxisOnlyChangesTheTitle) {
  open(threeByTwo());
  redraw(0, TgraphFrm::IntegrateOverX, 5.0);
  // An axis index of -1 means no axis is chosen.
  redraw(1, -1, 5.0);

  EXPECT_EQ(window.Chart1()->title(), QStringLiteral("Concentration footprint"));
  EXPECT_EQ(window.Series1()->count(), 0);
  EXPECT_EQ(window.Series2()->count(), 0);
  // The horizontal title is left from the earlier profile redraw.
  EXPECT_EQ(axisTitle(Qt::Horizontal), QStringLiteral("Distance in x-Direction [m]"));
}

TEST_F(ResultsWindowTest, RedrawWithoutAnOutputChangesNothing) {
  open(threeByTwo());
  redraw(-1, TgraphFrm::IntegrateOverX, 5.0);
  // Nothing was drawn yet, so these are the titles the window starts with.
  EXPECT_EQ(window.Chart1()->title(), QStringLiteral("Crosswind integrated footprint"));
  EXPECT_EQ(axisTitle(Qt::Horizontal), QStringLiteral("Distance [m]"));
}

TEST_F(ResultsWindowTest, ShowingTheWindowClearsThePlot) {
  open(threeByTwo());
  redraw(0, TgraphFrm::IntegrateOverX, 5.0);
  window.show();
  EXPECT_EQ(window.Series1()->count(), 0);
}

TEST_F(ResultsWindowTest, ExportWritesOneTablePerFieldIntoTheChosenFolder) {
  open(textOutput(2, 2, 5.0,
                  {{"conFootprint", "Concentration footprint", "%", {{0.5, 0}, {1, 0.25}}}}));
  dialogs.answerFile(dir.root().string());
  action("a_ExportCSV")->trigger();

  EXPECT_EQ(dialogs.lastTitle, QStringLiteral("Select Directory"));
  // Rows run along j and columns along i; the first value of a row is in short form, the next ones
  // have 17 decimals, and lines end in CRLF.
  EXPECT_EQ(dir.read("conFootprint.csv"), "0.5,1.00000000000000000\r\n0,0.25000000000000000\r\n");
  EXPECT_EQ(dialogs.informations.last(), QStringLiteral("Export complete!"));
}

TEST_F(ResultsWindowTest, ExportIntoAFolderThatCannotBeWrittenShowsTheError) {
  open(threeByTwo());
  dialogs.answerFile(dir.path("missing/folder"));
  action("a_ExportCSV")->trigger();

  ASSERT_EQ(dialogs.errors.size(), 1);
  // The error names the first field's file, flxFootprint.csv, which is the first one the export
  // tries to write.
  EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("flxFootprint.csv")));
  EXPECT_NE(dialogs.informations.last(), QStringLiteral("Export complete!"));
}

// Four columns and three rows of 10 m cells around a sensor at (35, 15): column 0 does not
// emit, the footprint lies west of the sensor, in columns 1 and 2 of the middle row and in the
// cells of column 2 beside it.
tTraOutFile mapOutput() {
  tTraOutFile file =
      textOutput(4, 3, 10.0,
                 {{"avgVaporFlx", "Vapor Flux", "", {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
                  {"flxFootprint",
                   "Flux footprint",
                   "",
                   {{0, 0, 0}, {0, 0.5, 0}, {0.1, 0.3, 0.1}, {0, 0, 0}}}});
  // The sensor mark lands at the detector's centre, ((34 + 36) / 2, (14 + 16) / 2) = (35, 15).
  file.fDetector = {34, 36, 14, 16, 1, 2};
  return file;
}

TEST_F(ResultsWindowTest, TheMapShowsEmittersTheSensorTheSourceAreasAndItsColourScale) {
  open(mapOutput());
  redraw(1, TgraphFrm::IntegrateOverZ, 0.0);

  // Points come row by row (j outer, then i), holding the four positive cells: values 0.1, 0.5,
  // 0.3 and 0.1.
  EXPECT_EQ(window.Series2()->points(), (QList<QPointF>{{20, 0}, {10, 10}, {20, 10}, {20, 20}}));
  EXPECT_EQ(window.nonEmitterCells()->points(), (QList<QPointF>{{0, 0}, {0, 10}, {0, 20}}));
  // Columns 1 to 3 emit in all 3 rows, giving 9 cells; 4 of them hold footprint, which leaves 5.
  EXPECT_EQ(window.emptyEmitterCells()->count(), 5);
  EXPECT_EQ(window.sensorMark()->points(), QList<QPointF>{QPointF(35, 15)});
  // 50 % is the densest cell alone, 80 % adds its neighbour: one ring each.
  ASSERT_EQ(window.sourceAreaOutlines().size(), 2);
  // A closed ring around the cell from (10, 10) to (20, 20), ending where it began.
  EXPECT_EQ(window.sourceAreaOutlines()[0]->points(),
            (QList<QPointF>{{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}));
  // 0.5 + 0.3 reaches 80 % of the total 1.0; the two cells side by side form a rectangle from 10
  // to 30 in x, which is again four corners plus the closing point.
  EXPECT_EQ(window.sourceAreaOutlines()[1]->count(), 5);
  EXPECT_TRUE(window.colourScale()->isVisible());
  EXPECT_DOUBLE_EQ(window.colourScale()->largest(), 0.5);
  const auto* x = static_cast<QValueAxis*>(window.Chart1()->axes(Qt::Horizontal).constFirst());
  const auto* y = static_cast<QValueAxis*>(window.Chart1()->axes(Qt::Vertical).constFirst());
  // 4 cells of 10 m give 40, and 3 rows give 30.
  EXPECT_EQ(std::make_pair(x->min(), x->max()), std::make_pair(0.0, 40.0)) << "ends at the grid";
  EXPECT_EQ(std::make_pair(y->min(), y->max()), std::make_pair(0.0, 30.0));

  // Switching to a profile removes every map-only item.
  redraw(1, TgraphFrm::IntegrateOverX, 0.0);
  EXPECT_TRUE(window.sourceAreaOutlines().isEmpty());
  EXPECT_EQ(window.sensorMark()->count(), 0);
  EXPECT_FALSE(window.colourScale()->isVisible());
}

TEST_F(ResultsWindowTest, TheDistanceFromTheSensorNeedsNoOffset) {
  open(mapOutput());
  // Whatever offset is set, the sensor profile ignores it.
  redraw(1, TgraphFrm::DistanceFromSensor, 25.0);

  // Due west of the sensor: half the footprint in column 2, 5 to 15 m away, half in column 1.
  const QList<QPointF> points = window.Series1()->points();
  // Column 2's cell centres lie 10 m and about 14.1 m from (35, 15), all within 5 to 15 m, and
  // they hold 0.1 + 0.3 + 0.1 of 1.0; the 0.5 in column 1 lies 20 m away.
  ASSERT_EQ(points.size(), 2);
  EXPECT_NEAR(points[0].x(), 10.0, 1e-9);
  EXPECT_NEAR(points[0].y(), 50.0, 1e-9);
  EXPECT_NEAR(points[1].x(), 20.0, 1e-9);
  EXPECT_NEAR(points[1].y(), 50.0, 1e-9);
  EXPECT_TRUE(axisTitle(Qt::Horizontal).startsWith(QStringLiteral("Distance from the sensor")));
  EXPECT_EQ(window.Chart1()->title(), QStringLiteral("Flux footprint"));
}

TEST_F(ResultsWindowTest, SavesTheChartAsSvgOrPngAtTheChosenSize) {
  open(mapOutput(), "output.xml");
  redraw(1, TgraphFrm::IntegrateOverZ, 0.0);
  // Filter index 2 gives SVG: the bare name "map" becomes map.svg at the queued size.
  dialogs.answerSave(dir.path("map"), 2);
  dialogs.sizeAnswers.push_back(QSize(1200, 800));
  action("a_save")->trigger();
  dialogs.answerSave(dir.path("map.png"), 0);
  dialogs.sizeAnswers.push_back(QSize(640, 480));
  action("a_save")->trigger();

  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
  const std::string svg = dir.read("map.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("width=\"1200\""), std::string::npos);
  EXPECT_EQ(QImageReader(QString::fromStdString(dir.path("map.png"))).size(), QSize(640, 480));
  ASSERT_EQ(dialogs.proposedSizes.size(), 2u);
  // The first size offered to the dialog comes from the chart as it stands, not a fixed default.
  EXPECT_GT(dialogs.proposedSizes[0].width(), 100) << "the chart's size on screen is proposed";
}

struct SaveGraphCase {
  const char* name;
  const char* chosen;
  int filterIndex;
  const char* written;
  const char* format;
};

class SaveGraph : public ResultsWindowTest, public ::testing::WithParamInterface<SaveGraphCase> {};

TEST_P(SaveGraph, AddsTheChosenTypesExtensionOnlyWhenTheNameHasNone) {
  const SaveGraphCase& c = GetParam();
  open(threeByTwo(), "output.xml");
  redraw(0, TgraphFrm::IntegrateOverX, 5.0);
  // dialogs.path(c.chosen) is the name typed in the save dialog, and c.filterIndex is the type
  // chosen with it.
  dialogs.answerSave(dir.path(c.chosen), c.filterIndex);
  action("a_save")->trigger();

  EXPECT_TRUE(dialogs.errors.isEmpty());
  std::vector<std::string> files;
  // The loaded file is left out, so exactly one new file must remain.
  for (const auto& entry : std::filesystem::directory_iterator(dir.root())) {
    if (entry.path().filename() != "output.xml") files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{c.written});
  QImageReader reader(QString::fromStdString(dir.path(c.written)));
  EXPECT_EQ(reader.format(), QByteArray(c.format));
  EXPECT_GT(reader.size().width(), 100);
}

// Filter 0 is BMP and filter 1 is PNG. A known extension wins over the chosen filter, in either
// case, as "CHART.BMP" with filter 1 shows. Any other suffix, like ".v2", still gets the filter's
// extension added.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveGraph,
    ::testing::Values(SaveGraphCase{"BitmapNameKept", "chart.bmp", 0, "chart.bmp", "bmp"},
                      SaveGraphCase{"BareNameGetsBmp", "chart", 0, "chart.bmp", "bmp"},
                      SaveGraphCase{"BareNameGetsPngFromItsFilter", "chart", 1, "chart.png", "png"},
                      SaveGraphCase{"PngNameKept", "chart.png", 0, "chart.png", "png"},
                      SaveGraphCase{"UpperCaseKept", "CHART.BMP", 1, "CHART.BMP", "bmp"},
                      SaveGraphCase{"OtherDotGetsBmp", "chart.v2", 0, "chart.v2.bmp", "bmp"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace drovelin::test
