#pragma once

#include <QMainWindow>
#include <QRectF>
#include <QString>
#include <vector>

#include "output/tFootprintProfile.h"
#include "transport/u_tTraOutFile.h"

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

class tWindowDialogs;

// The results window: opens a text output of a run, lists its fields and shows its detector
// box, and plots one field, either as the footprint integrated across x or y against the
// distance from the sensor, or as a map of its cells coloured by value. It also saves the chart
// as a picture and exports every field as a CSV table.
class TgraphFrm final : public QMainWindow {
  Q_OBJECT

 public:
  static inline const QString kCaption = QStringLiteral("Result");
  static constexpr int kClientWidth = 870;
  static constexpr int kClientHeight = 537;
  static constexpr int kLeftPanelWidth = 179;
  enum AxisItem { IntegrateOverX = 0, IntegrateOverY = 1, IntegrateOverZ = 2 };

  explicit TgraphFrm(tWindowDialogs& aDialogs, QWidget* aParent = nullptr);

  void a_openExecute();
  void a_saveExecute();
  void a_redrawExecute();
  void a_ExportCSVExecute();
  // Fills the detector labels and the output list from the loaded text output.
  void updateGUI();

  // The name a chart picture is written to: aChosen as it is when it already ends in an image
  // type the toolkit writes, else with aDefaultExtension (".bmp" or ".png") appended.
  static QString chartImageFileName(const QString& aChosen, const QString& aDefaultExtension);

  const tTraOutFile& traOutFile() const { return fTraOutFile; }
  // The points of the last profile drawn across x or y, farthest first.
  const std::vector<tProfilePoint>& integratedProfile() const { return fIntegratedProfile; }
  QChart* Chart1() const { return fChart; }
  QLineSeries* Series1() const { return fSeries1; }
  QScatterSeries* Series2() const { return fSeries2; }

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  void createActions();
  QWidget* createLeftPanel();
  QChartView* createChart();
  void updateActionStates();
  void clearSeries();
  void drawProfile(const tOut2D& aField, tIntegrationAxis aAxis);
  void drawMap(const tOut2D& aField);
  void fitAxesToProfile();
  void fitAxesToMap();

  tWindowDialogs& fDialogs;
  tTraOutFile fTraOutFile;
  std::vector<tProfilePoint> fIntegratedProfile;
  QRectF fMapExtent;  // metres covered by the cells of the map shown; empty without a map
  double fMapCellWidth = 0.0;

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
  QChartView* fChartView;
  QChart* fChart;
  QLineSeries* fSeries1;
  QScatterSeries* fSeries2;
  QValueAxis* fAxisX;
  QValueAxis* fAxisY;
};

}  // namespace drovelin
