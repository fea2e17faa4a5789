/*
 * A window that loads a text output file, lists its two-dimensional fields and plots the chosen
 * one. Depending on the axis box, a redraw shows one of three things: a profile integrated over x
 * or y from the sensor offset, a to-scale colour map with background cells, sensor, source-area
 * outlines and colour scale, or a profile of distance from the sensor. Loading computes the trust
 * figures once and caches them in fFluxFigures, and capturedShareOf passes them on to the
 * statistics and outlines. fMapExtent stays empty unless a map was drawn, and it decides how the
 * axes fit. Saving renders the chart scene to bitmap, PNG or SVG bytes, and export writes CSV
 * tables into a folder.
 */
#include "app/u_tGraph.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSvgGenerator>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "app/tColourScale.h"
#include "app/tFootprintMap.h"
#include "app/tRibbonPager.h"
#include "app/tToolIcons.h"
#include "app/tWindowDialogs.h"
#include "app/tWindowParts.h"
#include "output/tCsvExport.h"
#include "output/tFootprintEvidence.h"
#include "output/tFootprintOutput.h"
#include "output/tFootprintStatistics.h"
#include "output/tHorizontalGrid.h"
#include "output/tSourceAreas.h"
#include "platform/FormatSettings.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

namespace drovelin {

namespace {

const QString kChartFontFamily = QStringLiteral("Arial Narrow");
constexpr int kTitlePixelSize = 21;
constexpr int kAxisTitlePixelSize = 16;
constexpr int kLegendPixelSize = 12;
// Upper end of the sensor offset box; only the low end of 0 carries meaning here.
constexpr double kOffsetMaximum = 99999999999.0;
// Lower bound for fMapCellWidth, so that a zero or negative first x-width still gives map markers
// a positive size.
constexpr double kSmallestCellWidth = 1e-6;  // m

const QList<tFileFilter> kOutputFilters = {
    {QStringLiteral("Drovelin text output"), {QStringLiteral("*.xml")}}};
// Kept in the same order as kChartExtensions: the filter index the save dialog returns picks the
// extension at the same position.
const QList<tFileFilter> kChartFilters = {
    {QStringLiteral("Bitmap"), {QStringLiteral("*.bmp")}},
    {QStringLiteral("PNG image"), {QStringLiteral("*.png")}},
    {QStringLiteral("SVG drawing"), {QStringLiteral("*.svg")}}};
const QStringList kChartExtensions = {QStringLiteral(".bmp"), QStringLiteral(".png"),
                                      QStringLiteral(".svg")};
const QColor kNonEmitterColour(176, 176, 176);
const QColor kEmptyEmitterColour(255, 246, 214);

QFont chartFont(int aPixelSize, bool aBold) {
  QFont font(kChartFontFamily);
  font.setPixelSize(aPixelSize);
  font.setBold(aBold);
  return font;
}

// Builds for example "xMin: " followed by the value, formatted with the decimal separator of the
// current format settings.
QString detectorCaption(const char* aName, double aValue) {
  const char separator = platform::currentFormatSettings().decimalSeparator;
  return QString::fromLatin1(aName) + QStringLiteral(": ") +
         QString::fromStdString(platform::formatGeneral(aValue, separator));
}

// A range around [aLow, aHigh] that the axis can show even when it is a single value; a
// single value near 0 keeps 0 as the lower end, so percentages never look negative.
void setAxisRange(QValueAxis* aAxis, double aLow, double aHigh) {
  // Reached when there are no points, because fitAxesToProfile then passes the largest double as
  // low and the lowest as high; the axis falls back to 0 to 1.
  if (aLow > aHigh) {
    aLow = 0.0;
    aHigh = 1.0;
  } else if (aLow == aHigh) {
    // Worked cases: a single 0.5 becomes 0 to 1.5, a single 5 becomes 4 to 6, and a single -0.3
    // becomes -1.3 to 0.7.
    aLow = aLow >= 0.0 && aLow < 1.0 ? 0.0 : aLow - 1.0;
    aHigh += 1.0;
  }
  aAxis->setRange(aLow, aHigh);
  // Nice numbers may widen the range further so the ticks fall on round values.
  aAxis->applyNiceNumbers();
}

// The step of 1, 2 or 5 times a power of ten nearest above aRough.
double niceStep(double aRough) {
  // aRough must be positive; the only caller divides a non-empty extent by 8. Example: 37.5 gives
  // power 10 and tries 10, 20, 50, returning 50; 80 falls through all three to 100.
  const double power = std::pow(10.0, std::floor(std::log10(aRough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= aRough) return factor * power;
  }
  return 10.0 * power;
}

}  // namespace

// Actions are created before the ribbon and the left panel because both use them.
// updateActionStates runs last, so it sees the output list, which is still empty, and leaves save,
// redraw and export disabled.
TgraphFrm::TgraphFrm(tWindowDialogs& aDialogs, QWidget* aParent)
    : QMainWindow(aParent), fDialogs(aDialogs) {
  setObjectName(QStringLiteral("graphFrm"));
  setWindowTitle(kCaption);
  tWindowParts::applyWindowFont(*this);
  createActions();

  auto* pager = new tRibbonPager(this);
  pager->addPage(QStringLiteral("Start"), {{a_open, a_save}, {a_ExportCSV}});
  setMenuWidget(pager);

  auto* centre = new QWidget(this);
  auto* row = new QHBoxLayout(centre);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(createLeftPanel());
  // The panel has a fixed width and the chart takes stretch 1, so the chart gets all the remaining
  // width.
  row->addWidget(createChart(), 1);
  setCentralWidget(centre);

  resize(kClientWidth, kClientHeight);
  updateActionStates();
}

// Each action is named, owned by this window and connected to its member handler in one step.
void TgraphFrm::createActions() {
  const auto makeAction = [this](const char* aName, const QString& aCaption, const QIcon& aIcon,
                                 void (TgraphFrm::*aHandler)()) {
    QAction* action = tWindowParts::action(this, aName, aCaption, aIcon);
    connect(action, &QAction::triggered, this, aHandler);
    return action;
  };
  a_open = makeAction("a_open", QStringLiteral("Open Drovelin output"), tToolIcons::openFile(),
                      &TgraphFrm::a_openExecute);
  a_save = makeAction("a_save", QStringLiteral("Save Graph"), tToolIcons::save(),
                      &TgraphFrm::a_saveExecute);
  a_redraw = makeAction("a_redraw", QStringLiteral("Redraw"), tToolIcons::redraw(),
                        &TgraphFrm::a_redrawExecute);
  a_ExportCSV = makeAction("a_ExportCSV", QStringLiteral("Export data to CSV"), tToolIcons::table(),
                           &TgraphFrm::a_ExportCSVExecute);
}

QWidget* TgraphFrm::createLeftPanel() {
  auto* panel = new QWidget(this);
  panel->setFixedWidth(kLeftPanelWidth);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(8, 8, 8, 8);

  const auto addCaption = [&](const QString& aText) {
    column->addSpacing(6);
    column->addWidget(new QLabel(aText, panel));
  };

  addCaption(QStringLiteral("Select output:"));
  cb_outputs = new QComboBox(panel);
  cb_outputs->setObjectName(QStringLiteral("cb_outputs"));
  column->addWidget(cb_outputs);

  addCaption(QStringLiteral("Detector location [m]:"));
  auto* detector = new QGridLayout;
  const auto makeDetectorLabel = [&](const char* aName, int aRow, int aColumn) {
    // mid(2) drops the "l_" prefix, so "l_xMin" reads "xMin:" until updateGUI writes the detector
    // values in.
    auto* label = new QLabel(QString::fromLatin1(aName).mid(2) + QLatin1Char(':'), panel);
    label->setObjectName(QString::fromLatin1(aName));
    detector->addWidget(label, aRow, aColumn);
    return label;
  };
  l_xMin = makeDetectorLabel("l_xMin", 0, 0);
  l_xMax = makeDetectorLabel("l_xMax", 0, 1);
  l_yMin = makeDetectorLabel("l_yMin", 1, 0);
  l_yMax = makeDetectorLabel("l_yMax", 1, 1);
  l_zMin = makeDetectorLabel("l_zMin", 2, 0);
  l_zMax = makeDetectorLabel("l_zMax", 2, 1);
  column->addLayout(detector);

  addCaption(QStringLiteral("Sensor offset [m]:"));
  se_offset = new QDoubleSpinBox(panel);
  se_offset->setObjectName(QStringLiteral("se_offset"));
  se_offset->setDecimals(2);
  se_offset->setSingleStep(0.5);
  // The offset starts at 0, which plots every cell, so 0 stays a value the box can hold.
  se_offset->setRange(0.0, kOffsetMaximum);
  se_offset->setValue(0.0);
  column->addWidget(se_offset);

  addCaption(QStringLiteral("Select axis for integration:"));
  cb_axis = new QComboBox(panel);
  cb_axis->setObjectName(QStringLiteral("cb_axis"));
  cb_axis->addItems(
      {QStringLiteral("integrate over x-Axis"), QStringLiteral("integrate over y-Axis"),
       QStringLiteral("integrate over z-Axis"), QStringLiteral("distance from the sensor")});
  // No axis is chosen at the start. A redraw with index -1 hits the switch's default, draws
  // nothing, and fits the empty profile to 0 to 1. The item order must match IntegrateOverX,
  // IntegrateOverY, IntegrateOverZ and DistanceFromSensor as compared in a_redrawExecute.
  cb_axis->setCurrentIndex(-1);
  column->addWidget(cb_axis);

  column->addSpacing(10);
  auto* redraw = new QToolButton(panel);
  redraw->setDefaultAction(a_redraw);
  redraw->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  redraw->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  redraw->setIconSize(QSize(24, 24));
  column->addWidget(redraw);
  // How far the flux footprint can be trusted: the share of it inside the model, or that this
  // cannot be judged, and warnings when too few particles made it.
  l_trust = new QLabel(panel);
  l_trust->setObjectName(QStringLiteral("l_trust"));
  l_trust->setWordWrap(true);
  column->addSpacing(10);
  column->addWidget(l_trust);
  column->addStretch(1);
  return panel;
}

QChartView* TgraphFrm::createChart() {
  fChart = new QChart;
  fChart->setTitle(QStringLiteral("Crosswind integrated footprint"));
  fChart->setTitleFont(chartFont(kTitlePixelSize, true));
  fChart->setTitleBrush(Qt::black);
  fChart->legend()->hide();
  fChart->legend()->setAlignment(Qt::AlignBottom);
  fChart->legend()->setFont(chartFont(kLegendPixelSize, false));
  // Saved so that showMapLayers can restore the margins after fitAxesToMap has widened them for a
  // map.
  fBaseMargins = fChart->margins();

  fAxisX = new QValueAxis(fChart);
  fAxisY = new QValueAxis(fChart);
  fAxisX->setTitleText(QStringLiteral("Distance [m]"));
  fAxisY->setTitleText(QStringLiteral("Integrated footprint [%]"));
  for (QValueAxis* axis : {fAxisX, fAxisY}) {
    axis->setTitleFont(chartFont(kAxisTitlePixelSize, false));
    axis->setLabelFormat(QStringLiteral("%g"));
  }
  fChart->addAxis(fAxisX, Qt::AlignBottom);
  fChart->addAxis(fAxisY, Qt::AlignLeft);
  // Hidden axes for the map cells. fitAxesToMap shifts their ranges by half a cell against the
  // visible axes, so a cell point at x appears half a cell further on.
  fCellAxisX = new QValueAxis(fChart);
  fCellAxisY = new QValueAxis(fChart);
  fChart->addAxis(fCellAxisX, Qt::AlignTop);
  fChart->addAxis(fCellAxisY, Qt::AlignRight);
  fCellAxisX->setVisible(false);
  fCellAxisY->setVisible(false);

  // Rectangle markers with transparent borders, so neighbouring cells join into a surface.
  const auto cellLayer = [this](const char* aName, const QString& aLegend, const QColor& aColour) {
    auto* series = new QScatterSeries(fChart);
    series->setObjectName(QString::fromLatin1(aName));
    series->setName(aLegend);
    series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    series->setColor(aColour);
    series->setBorderColor(Qt::transparent);
    fChart->addSeries(series);
    series->attachAxis(fCellAxisX);
    series->attachAxis(fCellAxisY);
    return series;
  };
  // Added first, so drawn first: the footprint's cells lie over them.
  fNonEmitters = cellLayer("nonEmitters", QStringLiteral("no emitter"), kNonEmitterColour);
  fEmptyEmitters = cellLayer("emptyEmitters", QStringLiteral("emitter, none"), kEmptyEmitterColour);
  // Its base colour is transparent because drawMap gives each point its own colour.
  fSeries2 = cellLayer("Series2", QString(), Qt::transparent);

  fSeries1 = new QLineSeries(fChart);
  fSeries1->setObjectName(QStringLiteral("Series1"));
  fSeries1->setColor(Qt::blue);
  fSeries1->setPointsVisible(true);
  fChart->addSeries(fSeries1);
  fSeries1->attachAxis(fAxisX);
  fSeries1->attachAxis(fAxisY);

  fSensor = new QScatterSeries(fChart);
  fSensor->setObjectName(QStringLiteral("sensor"));
  fSensor->setName(QStringLiteral("sensor"));
  fSensor->setMarkerShape(QScatterSeries::MarkerShapeStar);
  fSensor->setMarkerSize(18.0);
  fSensor->setColor(Qt::black);
  fSensor->setBorderColor(Qt::white);
  fChart->addSeries(fSensor);
  fSensor->attachAxis(fAxisX);
  fSensor->attachAxis(fAxisY);
  // Neither the profile line nor the coloured cells get a legend entry; only the background
  // layers, the sensor and the outlines are named.
  for (QAbstractSeries* series :
       {static_cast<QAbstractSeries*>(fSeries1), static_cast<QAbstractSeries*>(fSeries2)}) {
    for (QLegendMarker* marker : fChart->legend()->markers(series)) marker->setVisible(false);
  }

  fColourScale = new tColourScale(fChart);
  fColourScale->setVisible(false);
  // Runs on every resize or relayout; it returns at once while no map is shown.
  connect(fChart, &QChart::plotAreaChanged, this, [this] { fitAxesToMap(); });

  fChartView = new QChartView(fChart, this);
  fChartView->setObjectName(QStringLiteral("Chart1"));
  fChartView->setRenderHint(QPainter::Antialiasing);
  return fChartView;
}

void TgraphFrm::showEvent(QShowEvent* aEvent) {
  // Only a show requested by the program, not one from the window system, starts the chart empty.
  if (!aEvent->spontaneous()) clearSeries();
  QMainWindow::showEvent(aEvent);
}

void TgraphFrm::updateActionStates() {
  // Save, redraw and export all need a loaded field list.
  const bool hasOutputs = cb_outputs->count() > 0;
  a_save->setEnabled(hasOutputs);
  a_redraw->setEnabled(hasOutputs);
  a_ExportCSV->setEnabled(hasOutputs);
}

void TgraphFrm::updateGUI() {
  const tDetector& box = fTraOutFile.fDetector;
  l_xMin->setText(detectorCaption("xMin", box.xMin));
  l_yMin->setText(detectorCaption("yMin", box.yMin));
  l_zMin->setText(detectorCaption("zMin", box.zMin));
  l_xMax->setText(detectorCaption("xMax", box.xMax));
  l_yMax->setText(detectorCaption("yMax", box.yMax));
  l_zMax->setText(detectorCaption("zMax", box.zMax));
  // The list is rebuilt from the loaded file; index -1 leaves no field chosen, so a redraw does
  // nothing until one is picked.
  cb_outputs->clear();
  for (const tOut2D& field : fTraOutFile.fOutList) {
    cb_outputs->addItem(QString::fromStdString(field.fDescription));
  }
  cb_outputs->setCurrentIndex(-1);
  updateActionStates();
}

void TgraphFrm::a_openExecute() {
  const auto fileName = fDialogs.openFile(this, a_open->text(), kOutputFilters, fOutputFolder);
  // A failed load has already shown its error in loadTextOutput, so only success is announced.
  if (!fileName || !loadTextOutput(*fileName)) return;
  fDialogs.information(this, QStringLiteral("Data loaded!"));
}

void TgraphFrm::openTextOutput(const QString& aFileName) {
  if (!loadTextOutput(aFileName)) return;
  const auto& fields = fTraOutFile.fOutList;
  const auto flux = std::find_if(fields.begin(), fields.end(), [](const tOut2D& aField) {
    return aField.fName == "flxFootprint";
  });
  // Picks the field named flxFootprint, or else the first one, and shows it as a map at once.
  cb_outputs->setCurrentIndex(flux != fields.end() ? static_cast<int>(flux - fields.begin()) : 0);
  cb_axis->setCurrentIndex(IntegrateOverZ);
  a_redrawExecute();
}

bool TgraphFrm::loadTextOutput(const QString& aFileName) {
  // Loaded into a copy first: a file that fails to load leaves the window and the object with
  // the previous file, so the list always describes what a redraw or export works on.
  tTraOutFile loaded = fTraOutFile;
  // The copy is cleared before loading, so nothing from the previous file mixes into the new one.
  loaded.Clear();
  try {
    loaded.LoadFromFile(aFileName.toStdString());
  } catch (const std::exception& error) {
    fDialogs.error(this, QString::fromStdString(error.what()));
    return false;
  }
  // Replaced only after a successful load; the trust text and the list are then rebuilt from the
  // new contents, in that order.
  fTraOutFile = std::move(loaded);
  showTrust(aFileName);
  updateGUI();
  return true;
}

void TgraphFrm::showTrust(const QString& aFileName) {
  // Reset first, so a file without a flux footprint field, or one whose evidence fails, leaves no
  // figures from the previous file for capturedShareOf.
  fFluxFigures.reset();
  l_trust->clear();
  const auto& fields = fTraOutFile.fOutList;
  const auto flux = std::find_if(fields.begin(), fields.end(), [](const tOut2D& aField) {
    return aField.fName == tFootprintOutput::kFluxFootprintField;
  });
  if (flux == fields.end()) return;
  try {
    const tFootprintEvidence evidence =
        tFootprintEvidence::ofTextOutput(aFileName.toStdString(), fTraOutFile, *flux);
    fFluxFigures = footprintFigures(tHorizontalGrid::of(fTraOutFile), evidence,
                                    fTraOutFile.fDetector, std::nullopt);
  } catch (const std::exception& error) {
    l_trust->setText(QStringLiteral("How far to trust the footprint is unknown: ") +
                     QString::fromStdString(error.what()));
    return;
  }
  QStringList statements;
  // One line in the label for each trust statement.
  for (const std::string& statement : trustStatements(*fFluxFigures)) {
    statements << QString::fromStdString(statement);
  }
  l_trust->setText(statements.join(QLatin1Char('\n')));
}

std::optional<double> TgraphFrm::capturedShareOf(const tOut2D& aField) const {
  // A share exists only for the flux footprint field, and only while the figures loaded without
  // error.
  if (aField.fName != tFootprintOutput::kFluxFootprintField || !fFluxFigures) return std::nullopt;
  return fFluxFigures->capturedShare;
}

void TgraphFrm::clearSeries() {
  fSeries1->clear();
  fSeries2->clear();
  fNonEmitters->clear();
  fEmptyEmitters->clear();
  fSensor->clear();
  // Outline series are built anew on every map drawing, so they are removed from the chart and
  // deleted here rather than emptied.
  for (QLineSeries* outline : fOutlines) {
    fChart->removeSeries(outline);
    delete outline;
  }
  fOutlines.clear();
  showMapLayers(false);
}

void TgraphFrm::showMapLayers(bool aShow) {
  fColourScale->setVisible(aShow);
  fChart->legend()->setVisible(aShow);
  // Hiding the map layers also gives back the margins saved in createChart, because profiles fit
  // their axes without margin changes.
  if (!aShow) fChart->setMargins(fBaseMargins);
}

void TgraphFrm::a_redrawExecute() {
  const int output = cb_outputs->currentIndex();
  if (output < 0 || output >= static_cast<int>(fTraOutFile.fOutList.size())) return;
  // Zoom is reset and every series cleared before drawing, so nothing from the previous view
  // remains.
  fChart->zoomReset();
  clearSeries();
  fIntegratedProfile.clear();
  const tOut2D& field = fTraOutFile.fOutList[static_cast<std::size_t>(output)];
  fChart->setTitle(QString::fromStdString(field.fDescription));
  // Emptied here, so only a drawMap that reached a grid with widths makes the axes fit as a map.
  fMapExtent = QRectF();
  // An exception from any drawing is shown in an error box; the axes are still fitted to whatever
  // was drawn.
  showingErrors(fDialogs, this, [&] {
    switch (cb_axis->currentIndex()) {
      case IntegrateOverX:
        drawProfile(field, tIntegrationAxis::x);
        break;
      case IntegrateOverY:
        drawProfile(field, tIntegrationAxis::y);
        break;
      case IntegrateOverZ:
        drawMap(field);
        break;
      case DistanceFromSensor:
        drawSensorProfile(field);
        break;
      default:
        break;
    }
  });
  if (fMapExtent.isEmpty()) {
    fitAxesToProfile();
  } else {
    fitAxesToMap();
  }
}

void TgraphFrm::drawProfile(const tOut2D& aField, tIntegrationAxis aAxis) {
  fAxisY->setTitleText(QStringLiteral("Integrated value [%]"));
  fAxisX->setTitleText(aAxis == tIntegrationAxis::x
                           ? QStringLiteral("Distance in x-Direction [m]")
                           : QStringLiteral("Distance in y-Direction [m]"));
  // The offset is read from the spin box at redraw time; changing it needs another redraw.
  fIntegratedProfile = integratedFootprintProfile(fTraOutFile, aField, aAxis, se_offset->value());
  showProfile(fIntegratedProfile);
}

// Integrated across the upwind direction, the distances run from the sensor itself, so the
// profile needs no offset, whatever the wind direction.
void TgraphFrm::drawSensorProfile(const tOut2D& aField) {
  fAxisY->setTitleText(QStringLiteral("Integrated value [%]"));
  const tFootprintStatistics statistics =
      footprintStatistics(fTraOutFile, aField, std::nullopt, capturedShareOf(aField));
  fAxisX->setTitleText(statistics.upwindBearing
                           ? QStringLiteral("Distance from the sensor, upwind toward %1\u00b0 [m]")
                                 .arg(*statistics.upwindBearing, 0, 'f', 0)
                           : QStringLiteral("Distance from the sensor [m]"));
  // Kept farthest first, as the offset profile is.
  for (auto bin = statistics.profile.rbegin(); bin != statistics.profile.rend(); ++bin) {
    // Shares become percent: 0.125 is plotted as 12.5.
    fIntegratedProfile.push_back({bin->distance, 100.0 * bin->share});
  }
  showProfile(fIntegratedProfile);
}

// The line keeps its points in ascending distance; profiles come farthest first.
void TgraphFrm::showProfile(const std::vector<tProfilePoint>& aNearestLast) {
  QList<QPointF> points;
  // Example: distances 300, 200, 100 are appended as 100, 200, 300.
  for (auto point = aNearestLast.rbegin(); point != aNearestLast.rend(); ++point) {
    points.append({point->distance, point->percent});
  }
  fSeries1->replace(points);
}

void TgraphFrm::drawMap(const tOut2D& aField) {
  fAxisY->setTitleText(QStringLiteral("y-Direction [m]"));
  fAxisX->setTitleText(QStringLiteral("x-Direction [m]"));
  const std::vector<tMapCell> cells = footprintMapCells(fTraOutFile, aField);
  QList<QPointF> points;
  QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> colours;
  for (const tMapCell& cell : cells) {
    // The key is the point count before the append, which is the index the new point gets: the
    // first cell is 0, the second 1.
    colours[static_cast<int>(points.size())][QXYSeries::PointConfiguration::Color] =
        QColor(cell.red, cell.green, cell.blue);
    points.append({cell.x, cell.y});
  }
  fSeries2->replace(points);
  fSeries2->setPointsConfiguration(colours);
  // Without cell widths the cells are still drawn, but there are no layers or outlines, and the
  // empty extent makes the axes fit as a profile.
  if (fTraOutFile.fdx.empty() || fTraOutFile.fdy.empty()) return;
  drawMapLayers(aField);
  // The markers are square and sized from the first x-width alone, for every cell.
  fMapCellWidth = std::max(fTraOutFile.fdx[0], kSmallestCellWidth);
  // The axes start at 0 and span the cell count times the first width: 40 cells of 5 m give 200 m.
  fMapExtent =
      QRectF(0.0, 0.0, fTraOutFile.fII * fTraOutFile.fdx[0], fTraOutFile.fJJ * fTraOutFile.fdy[0]);
  showMapLayers(true);
}

// What the cells alone do not tell: which columns cannot emit, where the sensor stands, where
// the source areas lie, and what the colours mean.
void TgraphFrm::drawMapLayers(const tOut2D& aField) {
  const tMapBackground background = footprintMapBackground(fTraOutFile, aField);
  const auto corners = [](const std::vector<tPlanePoint>& aCells) {
    QList<QPointF> points;
    for (const tPlanePoint& cell : aCells) points.append({cell.x, cell.y});
    return points;
  };
  fNonEmitters->replace(corners(background.nonEmitters));
  fEmptyEmitters->replace(corners(background.emptyEmitters));
  const tDetector& box = fTraOutFile.fDetector;
  // The sensor stands at the horizontal centre of the detector box: xMin 95 and xMax 105 put it at
  // x 100.
  fSensor->replace({{(box.xMin + box.xMax) / 2.0, (box.yMin + box.yMax) / 2.0}});
  // The scan starts at 0, so a field with only negative values gives the colour scale a top of 0.
  double largest = 0.0;
  for (const auto& column : aField.fData) {
    for (double value : column) largest = std::max(largest, value);
  }
  fColourScale->setRange(largest, QString::fromStdString(aField.fName));
  drawSourceAreaOutlines(aField);
}

void TgraphFrm::drawSourceAreaOutlines(const tOut2D& aField) {
  // The map draws the grid as equidistant with its first widths, and so do its outlines.
  const tHorizontalGrid grid(std::vector<double>(fTraOutFile.fdx.size(), fTraOutFile.fdx[0]),
                             std::vector<double>(fTraOutFile.fdy.size(), fTraOutFile.fdy[0]));
  const tDetector& box = fTraOutFile.fDetector;
  const tSourceAreas areas(grid, aField.fData,
                           {(box.xMin + box.xMax) / 2.0, (box.yMin + box.yMax) / 2.0},
                           capturedShareOf(aField));
  // The first level is drawn solid at 2.5 px and every other level dashed at 1.5 px. Each outer
  // ring and each hole gets its own line series. Only the first ring of a level keeps its legend
  // marker, so each level is named once.
  for (const tSourceAreaOutline& outline : areas.outlines(grid, kOutlinedLevels)) {
    QPen pen(Qt::black, outline.percent == kOutlinedLevels[0] ? 2.5 : 1.5);
    if (outline.percent != kOutlinedLevels[0]) pen.setStyle(Qt::DashLine);
    bool named = false;
    for (const tPolygon& polygon : outline.polygons) {
      std::vector<const tRing*> rings{&polygon.outer};
      for (const tRing& hole : polygon.holes) rings.push_back(&hole);
      for (const tRing* ring : rings) {
        auto* line = new QLineSeries(fChart);
        for (const tPlanePoint& point : *ring) line->append(point.x, point.y);
        line->setPen(pen);
        line->setName(
            outline.cut ? QStringLiteral("%1 % area, cut at the model's edge").arg(outline.percent)
                        : QStringLiteral("%1 % area").arg(outline.percent));
        fChart->addSeries(line);
        line->attachAxis(fAxisX);
        line->attachAxis(fAxisY);
        for (QLegendMarker* marker : fChart->legend()->markers(line)) marker->setVisible(!named);
        named = true;
        // Kept so that clearSeries can remove and delete them.
        fOutlines.append(line);
      }
    }
  }
}

void TgraphFrm::fitAxesToProfile() {
  // With no points, these start values stay crossed and setAxisRange falls back to 0 to 1.
  double xLow = std::numeric_limits<double>::max();
  double xHigh = std::numeric_limits<double>::lowest();
  // The y axis always starts at 0, and a profile with only negative values gets a top of 0.
  double yHigh = 0.0;
  for (const QPointF& point : fSeries1->points()) {
    xLow = std::min(xLow, point.x());
    xHigh = std::max(xHigh, point.x());
    yHigh = std::max(yHigh, point.y());
  }
  // Fixed ticks replace the dynamic ticks a map drawing set.
  for (QValueAxis* axis : {fAxisX, fAxisY}) axis->setTickType(QValueAxis::TicksFixed);
  setAxisRange(fAxisX, xLow, xHigh);
  setAxisRange(fAxisY, 0.0, yHigh);
}

// The map is drawn to scale, one metre as long on both axes, with the axes ending at the grid:
// the chart's margins take up what the plot area has to spare along one axis, and room for the
// colour scale on the right. Changing the margins lays the chart out again, which comes back
// here and finds the margins right.
void TgraphFrm::fitAxesToMap() {
  if (fMapExtent.isEmpty()) return;
  // Aims at about eight ticks along the longer side: a 200 m by 150 m grid gives 25, so the ticks
  // fall every 50 m from 0.
  const double step = niceStep(std::max(fMapExtent.width(), fMapExtent.height()) / 8.0);
  for (QValueAxis* axis : {fAxisX, fAxisY}) {
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    axis->setTickInterval(step);
  }
  fAxisX->setRange(fMapExtent.left(), fMapExtent.right());
  fAxisY->setRange(fMapExtent.top(), fMapExtent.bottom());
  const double halfX = fTraOutFile.fdx.empty() ? 0.0 : fTraOutFile.fdx[0] / 2.0;
  const double halfY = fTraOutFile.fdy.empty() ? 0.0 : fTraOutFile.fdy[0] / 2.0;
  fCellAxisX->setRange(fMapExtent.left() - halfX, fMapExtent.right() - halfX);
  fCellAxisY->setRange(fMapExtent.top() - halfY, fMapExtent.bottom() - halfY);

  const QRectF area = fChart->plotArea();
  // While this call is changing the margins, the call that the new plot area triggers stops after
  // the axes. A plot area under a pixel, as before the first layout, is skipped.
  if (fFittingMap || area.width() < 1.0 || area.height() < 1.0) return;
  // New margins lay the chart out again at once, which signals a new plot area.
  const QScopedValueRollback<bool> fitting(fFittingMap, true);
  const QMargins current = fChart->margins();
  // The base margins plus room on the right for the colour scale.
  const QMargins base = fBaseMargins + QMargins(0, 0, tColourScale::kRoom, 0);
  // What the axes, titles and legend take besides the margins stays as it is.
  const QSizeF chart = fChart->size();
  // Worked example: a 800 by 600 chart with margins of 10 all round and a 700 by 500 plot area
  // leaves 80 px each way for axes and titles. With base margins summing to 60 across and 20 down,
  // the room is 660 by 500; a 200 m by 100 m grid then gets 3.3 px per metre and a spare 85 px
  // above and below.
  const double usedX = chart.width() - current.left() - current.right() - area.width();
  const double usedY = chart.height() - current.top() - current.bottom() - area.height();
  const QSizeF room(chart.width() - base.left() - base.right() - usedX,
                    chart.height() - base.top() - base.bottom() - usedY);
  const double pixelsPerMetre =
      std::min(room.width() / fMapExtent.width(), room.height() / fMapExtent.height());
  // The room can be zero or negative in a small window, which leaves the layout as it is.
  if (pixelsPerMetre <= 0.0) return;
  const int spareX = static_cast<int>((room.width() - pixelsPerMetre * fMapExtent.width()) / 2.0);
  const int spareY = static_cast<int>((room.height() - pixelsPerMetre * fMapExtent.height()) / 2.0);
  const QMargins fitted = base + QMargins(spareX, spareY, spareX, spareY);
  const QMargins change = fitted - current;
  // A change of a single pixel is ignored, so rounding alone does not set the margins and lay the
  // chart out again.
  if (std::max({std::abs(change.left()), std::abs(change.top()), std::abs(change.right()),
                std::abs(change.bottom())}) > 1) {
    fChart->setMargins(fitted);
  }
  // One pixel more closes the hairline gaps between neighbouring cells.
  for (QScatterSeries* cells : {fSeries2, fNonEmitters, fEmptyEmitters}) {
    // For example, 5 m cells at 3.3 px per metre get markers of 17.5 px.
    cells->setMarkerSize(fMapCellWidth * pixelsPerMetre + 1.0);
  }
  // The colour scale is placed from the plot area as it stands after any margin change.
  fColourScale->place(fChart->plotArea());
}

QString TgraphFrm::chartImageFileName(const QString& aChosen, const QString& aDefaultExtension) {
  const QString suffix = QFileInfo(aChosen).suffix().toLower();
  // Examples: "map.PNG" is kept as it is, "map" with ".png" becomes "map.png", and "map.txt" with
  // ".bmp" becomes "map.txt.bmp".
  if (!suffix.isEmpty() && kChartExtensions.contains(QLatin1Char('.') + suffix)) return aChosen;
  return aChosen + aDefaultExtension;
}

QByteArray TgraphFrm::chartPicture(QSize aSize, const QString& aFormat) {
  // The chart as shown, scaled to the chosen size with its proportions kept: fonts, lines and
  // markers grow with it, as on a finer screen, and a picture of other proportions gets white
  // bands beside it.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QRectF target(QPointF(0.0, 0.0), QSizeF(aSize));
  // The whole chart in scene coordinates, rendered into the full target rectangle.
  const QRectF source = fChart->mapRectToScene(fChart->rect());
  if (aFormat == QStringLiteral("svg")) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(aSize);
    svg.setViewBox(target);
    svg.setTitle(fChart->title());
    QPainter painter(&svg);
    // A white background, so the picture does not depend on the chart's own background.
    painter.fillRect(target, Qt::white);
    fChart->scene()->render(&painter, target, source);
  } else {
    QImage image(aSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      fChart->scene()->render(&painter, target, source);
    }
    // The suffix is upper-cased into the image writer's format name; when saving fails the buffer
    // stays empty, which a_saveExecute reports.
    image.save(&buffer, aFormat.toUpper().toLatin1().constData());
  }
  return bytes;
}

void TgraphFrm::a_saveExecute() {
  const auto chosen = fDialogs.saveFile(this, a_save->text(), kChartFilters);
  if (!chosen) return;
  const QString extension =
      kChartExtensions.value(chosen->filterIndex, kChartExtensions.constFirst());
  const QString fileName = chartImageFileName(chosen->fileName, extension);
  // A window that was never shown has not yet given its chart the size it would show.
  layout()->activate();
  centralWidget()->layout()->activate();
  // The size shown on screen is offered as the starting value.
  const auto size = fDialogs.imageSize(this, QStringLiteral("Picture size"), fChartView->size());
  if (!size) return;
  const QByteArray picture = chartPicture(*size, QFileInfo(fileName).suffix().toLower());
  if (picture.isEmpty()) {
    fDialogs.error(this, QStringLiteral("The chart could not be saved as \"%1\".").arg(fileName));
    return;
  }
  // Written whole or not at all; an error from writing is shown in an error box.
  showingErrors(fDialogs, this, [&] {
    platform::writeFileAtomically(fileName.toStdString(),
                                  std::string_view(picture.constData(), picture.size()));
  });
}

void TgraphFrm::a_ExportCSVExecute() {
  const auto folder = fDialogs.existingFolder(this, QStringLiteral("Select Directory"));
  if (!folder) return;
  showingErrors(fDialogs, this, [&] {
    tCsvExport::writeTables(fTraOutFile, std::filesystem::path(folder->toStdString()));
    // Inside the same guard, so completion is announced only if writing the tables did not throw.
    fDialogs.information(this, QStringLiteral("Export complete!"));
  });
}

}  // namespace drovelin
