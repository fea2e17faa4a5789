#include "app/u_tMainFrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "app/tCallMainThrd.h"
#include "app/tLogPanel.h"
#include "app/tRibbonPager.h"
#include "app/tToolIcons.h"
#include "app/tWindowDialogs.h"
#include "app/tWindowParts.h"
#include "app/u_tGraph.h"
#include "modeldata/u_ZDXFile.h"
#include "run/tNewProject.h"
#include "run/tRunErrorBlock.h"
#include "run/tSimulationRun.h"
#include "transport/tGridGeometry.h"

namespace drovelin {

namespace {

constexpr int kSpinLimit = 1000000000;
constexpr int kParticleMinimum = 1000000;
constexpr int kDetectorDecimals = 5;
constexpr int kLogWidth = 441;
constexpr int kLogHeight = 160;

const QList<tFileFilter> kModelFilters = {
    {QStringLiteral("Klimorax Output Files"), {QStringLiteral("*.ZDX")}},
    {QStringLiteral("All Files"), {QStringLiteral("*")}}};
const QList<tFileFilter> kOpenProjectFilters = {
    {QStringLiteral("Trajectory Input Files"), {QStringLiteral("*.TRA"), QStringLiteral("*.tra")}},
    {QStringLiteral("All Files"), {QStringLiteral("*")}}};
const QList<tFileFilter> kSaveProjectFilters = {
    {QStringLiteral("Trajectory Input File"), {QStringLiteral("*.tra")}}};

QDoubleSpinBox* detectorSpinEdit(const char* aName, QWidget* aParent) {
  auto* edit = new QDoubleSpinBox(aParent);
  edit->setObjectName(QString::fromLatin1(aName));
  edit->setDecimals(kDetectorDecimals);
  edit->setRange(0.0, 1.0);
  edit->setSingleStep(0.1);
  edit->setValue(0.0);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

QSpinBox* countSpinEdit(const char* aName, int aMinimum, int aValue, QWidget* aParent) {
  auto* edit = new QSpinBox(aParent);
  edit->setObjectName(QString::fromLatin1(aName));
  edit->setRange(aMinimum, kSpinLimit);
  edit->setValue(aValue);
  edit->setGroupSeparatorShown(true);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

}  // namespace

TmainFrm::TmainFrm(tWindowDialogs& aDialogs, TgraphFrm& aGraphFrm, QWidget* aParent)
    : QMainWindow(aParent), fDialogs(aDialogs), fGraphFrm(aGraphFrm) {
  setObjectName(QStringLiteral("mainFrm"));
  setWindowTitle(kCaption);
  tWindowParts::applyWindowFont(*this);
  createActions();

  auto* pager = new tRibbonPager(this);
  pager->addPage(QStringLiteral("Start"), {{a_CreateNew, a_openTRAFile}, {a_saveProject}});
  pager->addPage(QStringLiteral("Outputs"), {{a_showGraph}});
  setMenuWidget(pager);
  setCentralWidget(createCentre());
  resize(kClientWidth, kClientHeight);
  FormCreate();
}

TmainFrm::~TmainFrm() {
  fMainThrd->finishBeforeClosing();
}

void TmainFrm::createActions() {
  const auto makeAction = [this](const char* aName, const QString& aCaption, const QIcon& aIcon,
                                 void (TmainFrm::*aHandler)()) {
    QAction* action = tWindowParts::action(this, aName, aCaption, aIcon);
    connect(action, &QAction::triggered, this, aHandler);
    return action;
  };
  a_CreateNew = makeAction("a_CreateNew", QStringLiteral("Create New Project"),
                           tToolIcons::newProject(), &TmainFrm::a_CreateNewExecute);
  a_openTRAFile = makeAction("a_openTRAFile", QStringLiteral("Open Project"),
                             tToolIcons::openFile(), &TmainFrm::a_openTRAFileExecute);
  a_saveProject = makeAction("a_saveProject", QStringLiteral("Save Project"), tToolIcons::save(),
                             &TmainFrm::a_saveProjectExecute);
  a_showGraph = makeAction("a_showGraph", QStringLiteral("Show Outputs"), tToolIcons::chart(),
                           &TmainFrm::a_showGraphExecute);
}

QWidget* TmainFrm::createDetectorBox() {
  auto* box =
      new QGroupBox(QStringLiteral("Start Location of Particles / Detector Range [Meters]"));
  box->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(box);
  const auto addRow = [&](int aRow, const char* aAxis, QDoubleSpinBox*& aMin,
                          QDoubleSpinBox*& aMax) {
    const QString axis = QString::fromLatin1(aAxis);
    aMin = detectorSpinEdit(qPrintable(QStringLiteral("sp_%1Min").arg(axis)), box);
    aMax = detectorSpinEdit(qPrintable(QStringLiteral("sp_%1Max").arg(axis)), box);
    grid->addWidget(new QLabel(QStringLiteral("%1Min limit:").arg(axis), box), aRow, 0);
    grid->addWidget(aMin, aRow, 1);
    grid->addWidget(new QLabel(QStringLiteral("%1Max limit:").arg(axis), box), aRow, 2);
    grid->addWidget(aMax, aRow, 3);
  };
  addRow(0, "x", sp_xMin, sp_xMax);
  addRow(1, "y", sp_yMin, sp_yMax);
  addRow(2, "z", sp_zMin, sp_zMax);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setColumnMinimumWidth(2, 70);
  return box;
}

QWidget* TmainFrm::createParticleBox() {
  auto* box = new QGroupBox(QStringLiteral("Particle Number and Output Settings"));
  box->setObjectName(QStringLiteral("GroupBox2"));
  auto* grid = new QGridLayout(box);
  sp_output = countSpinEdit("sp_output", 0, 600, box);
  sp_duration = countSpinEdit("sp_duration", 0, 1200, box);
  sp_partCnt = countSpinEdit("sp_partCnt", kParticleMinimum, kParticleMinimum, box);
  const auto addRow = [&](int aRow, const QString& aCaption, QSpinBox* aEdit) {
    grid->addWidget(new QLabel(aCaption, box), aRow, 0);
    grid->addWidget(aEdit, aRow, 1);
  };
  addRow(0, QStringLiteral("Output Interval [s]:"), sp_output);
  addRow(1, QStringLiteral("Simulation Duration [s]:"), sp_duration);
  addRow(2, QStringLiteral("Number of Particles to be Traced:"), sp_partCnt);
  grid->setColumnStretch(1, 1);
  return box;
}

QWidget* TmainFrm::createCentre() {
  auto* centre = new QWidget(this);
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(10, 10, 10, 10);

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(createDetectorBox(), 1);
  boxes->addWidget(createParticleBox(), 1);
  column->addLayout(boxes);

  bt_start = new QPushButton(QStringLiteral("Start Tracing"), centre);
  bt_start->setObjectName(QStringLiteral("bt_start"));
  bt_start->setIcon(tToolIcons::start());
  bt_start->setMinimumWidth(140);
  bt_start->setEnabled(false);
  connect(bt_start, &QPushButton::clicked, this, &TmainFrm::bt_startClick);
  column->addWidget(bt_start, 0, Qt::AlignLeft);

  auto* outputLabel = new QLabel(QStringLiteral("Output Folder:"), centre);
  outputLabel->setObjectName(QStringLiteral("Label2"));
  column->addSpacing(6);
  column->addWidget(outputLabel);
  tasks = new tLogPanel(centre);
  tasks->setObjectName(QStringLiteral("tasks"));
  tasks->setMinimumSize(kLogWidth, kLogHeight);
  column->addWidget(tasks, 1);

  Label1 = new QLabel(centre);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setVisible(false);
  smoothPg_esti = new QProgressBar(centre);
  smoothPg_esti->setObjectName(QStringLiteral("smoothPg_esti"));
  smoothPg_esti->setRange(0, 100);
  smoothPg_esti->setFormat(QStringLiteral("%p%"));
  smoothPg_esti->setVisible(false);
  column->addWidget(smoothPg_esti);
  return centre;
}

void TmainFrm::FormCreate() {
  auto* log = findChild<tLogPanel*>(QStringLiteral("tasks"));
  auto* progress = findChild<QProgressBar*>(QStringLiteral("smoothPg_esti"));
  fMainThrd = new tCallMainThrd(*log, *progress, this);
  connect(fMainThrd, &QThread::finished, this, &TmainFrm::ThreadTerminated);
}

void TmainFrm::setDetectorLimits(const TZDXFile* aHeader) {
  if (aHeader == nullptr) return;
  const tPosMeter extent = tGridGeometry(*aHeader).extent();
  for (QDoubleSpinBox* edit : {sp_xMin, sp_xMax}) edit->setRange(0.0, extent.x);
  for (QDoubleSpinBox* edit : {sp_yMin, sp_yMax}) edit->setRange(0.0, extent.y);
  for (QDoubleSpinBox* edit : {sp_zMin, sp_zMax}) edit->setRange(0.0, extent.z);
}

bool TmainFrm::readModelHeader(const QString& aFileName, TZDXFile& aHeader) {
  // Without this the window would carry on with a model of no cells and squeeze every
  // detector range to 0..0 without a word.
  QString problem = QStringLiteral("it cannot be read as a model data header");
  if (aHeader.ReadFile(aFileName.toStdString()) == 0) {
    try {
      tGridGeometry{aHeader};
      return true;
    } catch (const std::invalid_argument& error) {
      problem = QString::fromStdString(error.what());
    }
  }
  fDialogs.error(this, QStringLiteral("The model data file \"%1\" cannot be used: %2; the project "
                                      "is left as it was.")
                           .arg(aFileName, problem));
  return false;
}

void TmainFrm::showProject(const tTRAFile& aProject) {
  const tRunSettings settings = tRunSettings::fromProject(aProject);
  sp_xMin->setValue(settings.detector.xMin);
  sp_xMax->setValue(settings.detector.xMax);
  sp_yMin->setValue(settings.detector.yMin);
  sp_yMax->setValue(settings.detector.yMax);
  sp_zMin->setValue(settings.detector.zMin);
  sp_zMax->setValue(settings.detector.zMax);
  // A project holds a 64-bit count; the window's edit takes its low 32 bits.
  sp_partCnt->setValue(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(settings.particleCount))));
  sp_output->setValue(settings.outputInterval);
  sp_duration->setValue(settings.duration);
  Label1->setText(QString::fromStdString(settings.modelFile));
  bt_start->setEnabled(true);
}

void TmainFrm::a_CreateNewExecute() {
  const auto fileName = fDialogs.openFile(this, a_CreateNew->text(), kModelFilters);
  if (!fileName) return;
  if (QFileInfo(*fileName).suffix() != QStringLiteral("ZDX")) return;
  TZDXFile header;
  if (!readModelHeader(*fileName, header)) return;
  setDetectorLimits(&header);
  showProject(tNewProject::create(fileName->toStdString(), header));
}

void TmainFrm::a_openTRAFileExecute() {
  const auto fileName = fDialogs.openFile(this, a_openTRAFile->text(), kOpenProjectFilters);
  if (!fileName) return;
  if (QFileInfo(*fileName).suffix().toUpper() != QStringLiteral("TRA")) return;
  fTraFile.LoadFromFile(fileName->toStdString());
  TZDXFile header;
  if (!readModelHeader(QString::fromStdString(fTraFile.ZDXFile()), header)) return;
  setDetectorLimits(&header);
  showProject(fTraFile);
}

void TmainFrm::a_saveProjectExecute() {
  const auto chosen = fDialogs.saveFile(this, a_saveProject->text(), kSaveProjectFilters);
  if (!chosen) return;
  const tRunSettings settings = runSettings();
  tTRAFile project;
  const tDetector& box = settings.detector;
  project.setDetectorValues(box.xMin, box.xMax, box.yMin, box.yMax, box.zMin, box.zMax);
  project.setPartCount(settings.particleCount);
  project.setOutputInterval(settings.outputInterval);
  project.setDuration(settings.duration);
  project.setZDXFile(settings.modelFile);
  showingErrors(fDialogs, this, [&] { project.SaveToFile(chosen->fileName.toStdString()); });
}

void TmainFrm::a_showGraphExecute() {
  fGraphFrm.show();
  fGraphFrm.raise();
  fGraphFrm.activateWindow();
}

tRunSettings TmainFrm::runSettings() const {
  tRunSettings settings;
  settings.modelFile = Label1->text().toStdString();
  settings.detector = {sp_xMin->value(), sp_xMax->value(), sp_yMin->value(),
                       sp_yMax->value(), sp_zMin->value(), sp_zMax->value()};
  settings.particleCount = sp_partCnt->value();
  settings.outputInterval = sp_output->value();
  settings.duration = sp_duration->value();
  return settings;
}

void TmainFrm::bt_startClick() {
  const tRunSettings settings = runSettings();
  if (!QFileInfo(Label1->text()).isFile()) return;
  try {
    // Refused here, while the user can still change them, rather than as a failed run.
    tSimulationRun::checkSettings(settings);
  } catch (const std::invalid_argument& error) {
    fDialogs.error(this, QString::fromStdString(error.what()));
    return;
  }
  for (QAction* action : {a_CreateNew, a_openTRAFile, a_saveProject}) action->setEnabled(false);
  bt_start->setEnabled(false);
  fMainThrd->startRun(
      [settings](tMessageChannel& aChannel) { tSimulationRun(aChannel).Execute(settings); });
  a_saveProject->setEnabled(true);
}

void TmainFrm::Writeln(const std::string& aStr) {
  fMainThrd->Writeln(aStr);
}

void TmainFrm::ThreadTerminated() {
  const std::exception_ptr error = fMainThrd->FatalException();
  if (!error) return;
  for (const std::string& line :
       runErrorBlock(fMainThrd->errorContext(), tEscapedError::describe(error))) {
    Writeln(line);
  }
}

void TmainFrm::closeEvent(QCloseEvent* aEvent) {
  // A run still going is asked to stop at its next opportunity; the program ends with it.
  hide();
  fGraphFrm.close();
  fMainThrd->finishBeforeClosing();
  QMainWindow::closeEvent(aEvent);
}

}  // namespace drovelin
