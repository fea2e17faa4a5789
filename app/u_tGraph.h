#pragma once

#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "output/tFootprintFigures.h"
#include "output/tFootprintProfile.h"
#include "output/u_tTraOutFile.h"

class QAction;
class QChart;
class QChartView;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace drovelin {

class tColourScale;
class tWindowDialogs;

// The results window: opens a text output of a run, lists its fields and shows its detector
// box, and plots one field, either as the footprint integrated across x or y against the
// distance from the sensor (with a sensor offset, or measured from the sensor along the upwind
// direction), or as a map of its cells coloured by value. The map shows its colour scale, the
// sensor, the columns that do not emit, and the 50 % and 80 % source areas. It also saves the
// chart as a picture (BMP, PNG or SVG, at a chosen size) and exports every field as a CSV table.
class TgraphFrm final : public QMainWindow {
  Q_OBJECT

 public:
  static inline const QString kCaption = QStringLiteral("Result");
  static constexpr int kClientWidth = 870;
  static constexpr int kClientHeight = 537;
  static constexpr int kLeftPanelWidth = 179;
  enum AxisItem {
    IntegrateOverX = 0,
    IntegrateOverY = 1,
    IntegrateOverZ = 2,
    DistanceFromSensor = 3
  };
  // The source areas the map outlines, in percent of the footprint.
  static constexpr int kOutlinedLevels[] = {50, 80};

  explicit TgraphFrm(tWindowDialogs& aDialogs, QWidget* aParent = nullptr);

  void a_openExecute();
  // Opens a text output without asking, as "Show Outputs" does after a run: the flux footprint,
  // or else the first field, drawn as a map. A file that cannot be loaded is named in an error
  // box and leaves the window as it was.
  void openTextOutput(const QString& aFileName);
  // Where the dialog of "Open Drovelin output" starts.
  void setOutputFolder(const QString& aFolder) { fOutputFolder = aFolder; }
  void a_saveExecute();
  void a_redrawExecute();
  void a_ExportCSVExecute();
  // Fills the detector labels and the output list from the loaded text output.
  void updateGUI();

  // The name a chart picture is written to: aChosen as it is when it already ends in a picture
  // type the window writes, else with aDefaultExtension (".bmp", ".png" or ".svg") appended.
  static QString chartImageFileName(const QString& aChosen, const QString& aDefaultExtension);
  // The chart drawn at aSize as a picture of aFormat ("bmp", "png" or "svg").
  QByteArray chartPicture(QSize aSize, const QString& aFormat);

  const tTraOutFile& traOutFile() const { return fTraOutFile; }
  // The points of the last profile drawn across x or y, farthest first.
  const std::vector<tProfilePoint>& integratedProfile() const { return fIntegratedProfile; }
  QChart* Chart1() const { return fChart; }
  QLineSeries* Series1() const { return fSeries1; }
  QScatterSeries* Series2() const { return fSeries2; }
  // The map's other layers: columns without emitters, emitting columns that received nothing,
  // the sensor, and the outlines of the source areas (one line per ring).
  QScatterSeries* nonEmitterCells() const { return fNonEmitters; }
  QScatterSeries* emptyEmitterCells() const { return fEmptyEmitters; }
  QScatterSeries* sensorMark() const { return fSensor; }
  const QList<QLineSeries*>& sourceAreaOutlines() const { return fOutlines; }
  const tColourScale* colourScale() const { return fColourScale; }

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  void createActions();
  QWidget* createLeftPanel();
  QChartView* createChart();
  void updateActionStates();
  // Loads aFileName in place of the text output shown; false, with an error box, when it cannot.
  bool loadTextOutput(const QString& aFileName);
  void clearSeries();
  void drawProfile(const tOut2D& aField, tIntegrationAxis aAxis);
  void drawSensorProfile(const tOut2D& aField);
  void showProfile(const std::vector<tProfilePoint>& aNearestLast);
  void drawMap(const tOut2D& aField);
  void drawMapLayers(const tOut2D& aField);
  void drawSourceAreaOutlines(const tOut2D& aField);
  // The share of the whole footprint inside the model when aField is the flux footprint and its
  // evidence tells it.
  std::optional<double> capturedShareOf(const tOut2D& aField) const;
  void showTrust(const QString& aFileName);
  void showMapLayers(bool aShow);
  void fitAxesToProfile();
  void fitAxesToMap();

  tWindowDialogs& fDialogs;
  QString fOutputFolder;
  tTraOutFile fTraOutFile;
  // The flux footprint's figures with its evidence (the NetCDF file beside the text output):
  // the share of the whole footprint the model holds and how far to trust it.
  std::optional<tFootprintFigures> fFluxFigures;
  std::vector<tProfilePoint> fIntegratedProfile;
  QRectF fMapExtent;  // metres covered by the grid of the map shown; empty without a map
  double fMapCellWidth = 0.0;
  QMargins fBaseMargins;  // the chart's margins outside the map
  bool fFittingMap = false;

  QAction* a_open;
  QAction* a_save;
  QAction* a_redraw;
  QAction* a_ExportCSV;
  QComboBox* cb_outputs;
  QLabel* l_xMin;
  QLabel* l_xMax;
  QLabel* l_yMin;
  QLabel* l_yMax;
  QLabel* l_zMin;
  QLabel* l_zMax;
  QDoubleSpinBox* se_offset;
  QComboBox* cb_axis;
  QLabel* l_trust;
  QChartView* fChartView;
  QChart* fChart;
  QLineSeries* fSeries1;
  QScatterSeries* fSeries2;
  QScatterSeries* fNonEmitters;
  QScatterSeries* fEmptyEmitters;
  QScatterSeries* fSensor;
  QList<QLineSeries*> fOutlines;
  tColourScale* fColourScale;
  QValueAxis* fAxisX;
  QValueAxis* fAxisY;
  // The cell layers hold each cell's lower corner, and a marker is drawn centred on its point;
  // these hidden axes run half a cell behind the visible ones, so each marker covers its cell.
  QValueAxis* fCellAxisX;
  QValueAxis* fCellAxisY;
};

}  // namespace drovelin
