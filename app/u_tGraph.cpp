#include "app/u_tGraph.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "app/tFootprintMap.h"
#include "app/tRibbonPager.h"
#include "app/tToolIcons.h"
#include "app/tWindowDialogs.h"
#include "app/tWindowParts.h"
#include "output/tCsvExport.h"
#include "platform/FormatSettings.h"
#include "platform/Numbers.h"

namespace drovelin {

namespace {

const QString kChartFontFamily = QStringLiteral("Arial Narrow");
constexpr int kTitlePixelSize = 21;
constexpr int kAxisTitlePixelSize = 16;
constexpr double kOffsetMaximum = 99999999999.0;
constexpr double kSmallestCellWidth = 1e-6;  // m

const QList<tFileFilter> kOutputFilters = {
    {QStringLiteral("Drovelin text output"), {QStringLiteral("*.xml")}}};
const QList<tFileFilter> kChartFilters = {{QStringLiteral("Bitmap"), {QStringLiteral("*.bmp")}},
                                          {QStringLiteral("PNG image"), {QStringLiteral("*.png")}}};
const QStringList kChartExtensions = {QStringLiteral(".bmp"), QStringLiteral(".png")};

QFont chartFont(int aPixelSize, bool aBold) {
  QFont font(kChartFontFamily);
  font.setPixelSize(aPixelSize);
  font.setBold(aBold);
  return font;
}

QString detectorCaption(const char* aName, double aValue) {
  const char separator = platform::currentFormatSettings().decimalSeparator;
  return QString::fromLatin1(aName) + QStringLiteral(": ") +
         QString::fromStdString(platform::formatGeneral(aValue, separator));
}

// A range around [aLow, aHigh] that the axis can show even when it is a single value; a
// single value near 0 keeps 0 as the lower end, so percentages never look negative.
void setAxisRange(QValueAxis* aAxis, double aLow, double aHigh) {
  if (aLow > aHigh) {
    aLow = 0.0;
    aHigh = 1.0;
  } else if (aLow == aHigh) {
    aLow = aLow >= 0.0 && aLow < 1.0 ? 0.0 : aLow - 1.0;
    aHigh += 1.0;
  }
  aAxis->setRange(aLow, aHigh);
  aAxis->applyNiceNumbers();
}

// The step of 1, 2 or 5 times a power of ten nearest above aRough.
double niceStep(double aRough) {
  const double power = std::pow(10.0, std::floor(std::log10(aRough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= aRough) return factor * power;
  }
  return 10.0 * power;
}

}  // namespace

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
  row->addWidget(createChart(), 1);
  setCentralWidget(centre);

  resize(kClientWidth, kClientHeight);
  updateActionStates();
}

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
  cb_axis->addItems({QStringLiteral("integrate over x-Axis"),
                     QStringLiteral("integrate over y-Axis"),
                     QStringLiteral("integrate over z-Axis")});
  cb_axis->setCurrentIndex(-1);
  column->addWidget(cb_axis);

  column->addSpacing(10);
  auto* redraw = new QToolButton(panel);
  redraw->setDefaultAction(a_redraw);
  redraw->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  redraw->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  redraw->setIconSize(QSize(24, 24));
  column->addWidget(redraw);
  column->addStretch(1);
  return panel;
}

QChartView* TgraphFrm::createChart() {
  fChart = new QChart;
  fChart->setTitle(QStringLiteral("Crosswind integrated footprint"));
  fChart->setTitleFont(chartFont(kTitlePixelSize, true));
  fChart->setTitleBrush(Qt::black);
  fChart->legend()->hide();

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

  fSeries1 = new QLineSeries(fChart);
  fSeries1->setObjectName(QStringLiteral("Series1"));
  fSeries1->setColor(Qt::blue);
  fSeries1->setPointsVisible(true);
  fSeries2 = new QScatterSeries(fChart);
  fSeries2->setObjectName(QStringLiteral("Series2"));
  fSeries2->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  fSeries2->setBorderColor(Qt::transparent);
  for (QXYSeries* series : {static_cast<QXYSeries*>(fSeries1), static_cast<QXYSeries*>(fSeries2)}) {
    fChart->addSeries(series);
    series->attachAxis(fAxisX);
    series->attachAxis(fAxisY);
  }
  connect(fChart, &QChart::plotAreaChanged, this, [this] { fitAxesToMap(); });

  fChartView = new QChartView(fChart, this);
  fChartView->setObjectName(QStringLiteral("Chart1"));
  fChartView->setRenderHint(QPainter::Antialiasing);
  return fChartView;
}

void TgraphFrm::showEvent(QShowEvent* aEvent) {
  if (!aEvent->spontaneous()) clearSeries();
  QMainWindow::showEvent(aEvent);
}

void TgraphFrm::updateActionStates() {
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
  cb_outputs->clear();
  for (const tOut2D& field : fTraOutFile.fOutList) {
    cb_outputs->addItem(QString::fromStdString(field.fDescription));
  }
  cb_outputs->setCurrentIndex(-1);
  updateActionStates();
}

void TgraphFrm::a_openExecute() {
  const auto fileName = fDialogs.openFile(this, a_open->text(), kOutputFilters);
  if (!fileName) return;
  // Loaded into a copy first: a file that fails to load leaves the window and the object with
  // the previous file, so the list always describes what a redraw or export works on.
  tTraOutFile loaded = fTraOutFile;
  loaded.Clear();
  try {
    loaded.LoadFromFile(fileName->toStdString());
  } catch (const std::exception& error) {
    fDialogs.error(this, QString::fromStdString(error.what()));
    return;
  }
  fTraOutFile = std::move(loaded);
  updateGUI();
  fDialogs.information(this, QStringLiteral("Data loaded!"));
}

void TgraphFrm::clearSeries() {
  fSeries1->clear();
  fSeries2->clear();
}

void TgraphFrm::a_redrawExecute() {
  const int output = cb_outputs->currentIndex();
  if (output < 0 || output >= static_cast<int>(fTraOutFile.fOutList.size())) return;
  fChart->zoomReset();
  clearSeries();
  fIntegratedProfile.clear();
  const tOut2D& field = fTraOutFile.fOutList[static_cast<std::size_t>(output)];
  fChart->setTitle(QString::fromStdString(field.fDescription));
  fMapExtent = QRectF();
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
  fIntegratedProfile = integratedFootprintProfile(fTraOutFile, aField, aAxis, se_offset->value());
  // The profile comes farthest first; the line keeps its points in ascending distance.
  QList<QPointF> points;
  for (auto point = fIntegratedProfile.rbegin(); point != fIntegratedProfile.rend(); ++point) {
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
    colours[static_cast<int>(points.size())][QXYSeries::PointConfiguration::Color] =
        QColor(cell.red, cell.green, cell.blue);
    points.append({cell.x, cell.y});
  }
  fSeries2->replace(points);
  fSeries2->setPointsConfiguration(colours);
  if (points.isEmpty()) return;
  fMapCellWidth = std::max(fTraOutFile.fdx[0], kSmallestCellWidth);
  QRectF extent;
  for (const QPointF& point : points) {
    extent |= QRectF(point.x() - fMapCellWidth / 2.0, point.y() - fMapCellWidth / 2.0,
                     fMapCellWidth, fMapCellWidth);
  }
  fMapExtent = extent;
}

void TgraphFrm::fitAxesToProfile() {
  double xLow = std::numeric_limits<double>::max();
  double xHigh = std::numeric_limits<double>::lowest();
  double yHigh = 0.0;
  for (const QPointF& point : fSeries1->points()) {
    xLow = std::min(xLow, point.x());
    xHigh = std::max(xHigh, point.x());
    yHigh = std::max(yHigh, point.y());
  }
  for (QValueAxis* axis : {fAxisX, fAxisY}) axis->setTickType(QValueAxis::TicksFixed);
  setAxisRange(fAxisX, xLow, xHigh);
  setAxisRange(fAxisY, 0.0, yHigh);
}

// The map is drawn to scale, one metre as long on both axes, and each marker covers its cell.
void TgraphFrm::fitAxesToMap() {
  const QRectF area = fChart->plotArea();
  if (fMapExtent.isEmpty() || area.width() < 1.0 || area.height() < 1.0) return;
  const double metresPerPixel =
      std::max(fMapExtent.width() / area.width(), fMapExtent.height() / area.height());
  const double width = metresPerPixel * area.width();
  const double height = metresPerPixel * area.height();
  const double step = niceStep(std::max(width, height) / 8.0);
  const QPointF centre = fMapExtent.center();
  for (QValueAxis* axis : {fAxisX, fAxisY}) {
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    axis->setTickInterval(step);
  }
  fAxisX->setRange(centre.x() - width / 2.0, centre.x() + width / 2.0);
  fAxisY->setRange(centre.y() - height / 2.0, centre.y() + height / 2.0);
  // One pixel more closes the hairline gaps between neighbouring cells.
  fSeries2->setMarkerSize(fMapCellWidth / metresPerPixel + 1.0);
}

QString TgraphFrm::chartImageFileName(const QString& aChosen, const QString& aDefaultExtension) {
  const QByteArray suffix = QFileInfo(aChosen).suffix().toLower().toLatin1();
  if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix)) return aChosen;
  return aChosen + aDefaultExtension;
}

void TgraphFrm::a_saveExecute() {
  const auto chosen = fDialogs.saveFile(this, a_save->text(), kChartFilters);
  if (!chosen) return;
  const QString extension =
      kChartExtensions.value(chosen->filterIndex, kChartExtensions.constFirst());
  const QString fileName = chartImageFileName(chosen->fileName, extension);
  if (!fChartView->grab().save(fileName)) {
    fDialogs.error(this, QStringLiteral("The chart could not be saved as \"%1\".").arg(fileName));
  }
}

void TgraphFrm::a_ExportCSVExecute() {
  const auto folder = fDialogs.existingFolder(this, QStringLiteral("Select Directory"));
  if (!folder) return;
  showingErrors(fDialogs, this, [&] {
    tCsvExport::writeTables(fTraOutFile, std::filesystem::path(folder->toStdString()));
    fDialogs.information(this, QStringLiteral("Export complete!"));
  });
}

}  // namespace drovelin
