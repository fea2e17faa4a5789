/*
 * Builds the main window and drives the program's single run. The constructor creates the actions,
 * the ribbon, the detector and particle boxes, the log panel and the status line, and only then
 * calls FormCreate, which finds the log and progress bar by object name. Creating or opening a
 * project reads and checks the model header with readModelHeader, widens the detector edits with
 * setDetectorLimits and fills the edits with showSettings; runSettings reads them back.
 * bt_startClick checks the inputs, claims the output folder and starts a tRunSession that reports
 * through fMainThrd. A timer then calls followRun until ThreadTerminated reports the end, and
 * closeEvent holds the window open until a running session has stopped.
 */
#include "app/u_tMainFrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>

#include "app/tCallMainThrd.h"
#include "app/tLogPanel.h"
#include "app/tRibbonPager.h"
#include "app/tToolIcons.h"
#include "app/tWindowDialogs.h"
#include "app/tWindowParts.h"
#include "app/u_tGraph.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/Numbers.h"
#include "run/tNewProject.h"
#include "run/tOutputFolder.h"
#include "run/tOutputFolderPolicy.h"
#include "run/tRunErrorBlock.h"
#include "run/tRunInputs.h"
#include "run/tRunSession.h"
#include "transport/tGridGeometry.h"

namespace drovelin {

namespace {

// The lowest particle count the edit accepts, and also the count a fresh window shows before any
// project is loaded.
constexpr int kParticleMinimum = 1000000;
constexpr int kDetectorDecimals = 5;
constexpr int kLogWidth = 441;
constexpr int kLogHeight = 160;

// Even under "All Files", a_CreateNewExecute drops without a word any file whose suffix is not
// exactly "ZDX", so a lowercase ".zdx" is ignored.
const QList<tFileFilter> kModelFilters = {
    {QStringLiteral("Klimorax Output Files"), {QStringLiteral("*.ZDX")}},
    {QStringLiteral("All Files"), {QStringLiteral("*")}}};
// Both cases are listed here, and a_openTRAFileExecute compares the suffix after upper-casing it,
// so "x.Tra" is accepted too.
const QList<tFileFilter> kOpenProjectFilters = {
    {QStringLiteral("Trajectory Input Files"), {QStringLiteral("*.TRA"), QStringLiteral("*.tra")}},
    {QStringLiteral("All Files"), {QStringLiteral("*")}}};
const QList<tFileFilter> kSaveProjectFilters = {
    {QStringLiteral("Trajectory Input File"), {QStringLiteral("*.tra")}}};

// How long a range correction stays in the status line: 10 000 ms, that is 10 s.
constexpr int kCorrectionShownMs = 10000;

const QString kMetres = QStringLiteral(" m");
const QString kSeconds = QStringLiteral(" s");

QString pathText(const std::filesystem::path& aPath) {
  return QString::fromStdString(aPath.string());
}

QString metresText(double aValue) {
  return QString::fromStdString(platform::formatGeneral(aValue));
}

}  // namespace

// The edit's tool tip is put into the message as the range text, so the message is only as exact
// as that tool tip.
template <typename Edit>
Edit* TmainFrm::rangeSpinEdit(const QString& aName, const QString& aCaption, QWidget* aParent) {
  auto* edit = new Edit(aParent);
  edit->setObjectName(aName);
  edit->setAlignment(Qt::AlignRight);
  // Raw pointer capture is enough here because the edit is a child of aParent and lives as long as
  // the connection that calls this lambda.
  edit->onCorrected([this, edit, aCaption](const QString& aTyped, const QString& aCorrected) {
    statusBar()->showMessage(QStringLiteral("%1: %2 lies outside the range %3; set to %4.")
                                 .arg(aCaption, aTyped, edit->toolTip(), aCorrected),
                             kCorrectionShownMs);
  });
  return edit;
}

// Construction order matters: the pager needs the actions, the status bar needs smoothPg_esti from
// createCentre, and FormCreate needs the log, the progress bar and fRunStatus, so it must run
// last.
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
  fRunStatus = new QLabel(this);
  fRunStatus->setObjectName(QStringLiteral("l_runStatus"));
  statusBar()->addWidget(fRunStatus, 1);
  // Adding the bar here reparents it from the centre widget into the status bar.
  statusBar()->addPermanentWidget(smoothPg_esti);
  fProgressTimer = new QTimer(this);
  connect(fProgressTimer, &QTimer::timeout, this, &TmainFrm::followRun);
  resize(kClientWidth, kClientHeight);
  FormCreate();
}

// A run that still goes is stopped; while it stops, the window thread goes on delivering the
// messages it writes.
TmainFrm::~TmainFrm() {
  if (!fSession) return;
  // A worker's Writeln returns only once the line is shown, so a stopping run would wait on this
  // thread forever unless events are pumped here; user input is excluded so nothing can start new
  // work during the wait.
  fSession->stopAndWait(
      [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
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
  // Each edit starts at the range 0 to 1 m until setDetectorLimits widens it to the model's
  // extent.
  const auto detectorEdit = [&](const QString& aName, const QString& aCaption) {
    auto* edit = rangeSpinEdit<tDecimalSpinEdit>(aName, aCaption, box);
    edit->setDecimals(kDetectorDecimals);
    edit->setShownRange(0.0, 1.0, kMetres);
    edit->setSingleStep(0.1);
    edit->setValue(0.0);
    return edit;
  };
  // For axis "x" this yields the object names sp_xMin and sp_xMax and the captions "xMin limit"
  // and "xMax limit", which the status-line corrections also use.
  const auto addRow = [&](int aRow, const char* aAxis, tDecimalSpinEdit*& aMin,
                          tDecimalSpinEdit*& aMax) {
    const QString axis = QString::fromLatin1(aAxis);
    const QString minCaption = QStringLiteral("%1Min limit").arg(axis);
    const QString maxCaption = QStringLiteral("%1Max limit").arg(axis);
    aMin = detectorEdit(QStringLiteral("sp_%1Min").arg(axis), minCaption);
    aMax = detectorEdit(QStringLiteral("sp_%1Max").arg(axis), maxCaption);
    grid->addWidget(new QLabel(minCaption + QLatin1Char(':'), box), aRow, 0);
    grid->addWidget(aMin, aRow, 1);
    grid->addWidget(new QLabel(maxCaption + QLatin1Char(':'), box), aRow, 2);
    grid->addWidget(aMax, aRow, 3);
  };
  addRow(0, "x", sp_xMin, sp_xMax);
  addRow(1, "y", sp_yMin, sp_yMax);
  addRow(2, "z", sp_zMin, sp_zMax);
  // The ranges the edits keep to, in sight rather than only in their tool tips.
  fModelExtent = new QLabel(box);
  fModelExtent->setObjectName(QStringLiteral("l_modelExtent"));
  // Row 3 spanning all four columns, below the x, y and z rows.
  grid->addWidget(fModelExtent, 3, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setColumnMinimumWidth(2, 70);
  return box;
}

QWidget* TmainFrm::createParticleBox() {
  auto* box = new QGroupBox(QStringLiteral("Particle Number and Output Settings"));
  box->setObjectName(QStringLiteral("GroupBox2"));
  auto* grid = new QGridLayout(box);
  const auto addRow = [&](int aRow, const char* aName, const QString& aCaption, int aMinimum,
                          int aMaximum, int aValue, const QString& aUnit) {
    auto* edit = rangeSpinEdit<tIntegerSpinEdit>(QString::fromLatin1(aName), aCaption, box);
    edit->setGroupSeparatorShown(true);
    edit->setShownRange(aMinimum, aMaximum, aUnit);
    edit->setValue(aValue);
    grid->addWidget(new QLabel(aCaption + QLatin1Char(':'), box), aRow, 0);
    grid->addWidget(edit, aRow, 1);
    return edit;
  };
  sp_output = addRow(0, "sp_output", QStringLiteral("Output Interval [s]"), 0,
                     tRunSettings::kMaxSeconds, 600, kSeconds);
  sp_duration = addRow(1, "sp_duration", QStringLiteral("Simulation Duration [s]"), 0,
                       tRunSettings::kMaxSeconds, 1200, kSeconds);
  // kMaxParticles is narrowed to int because the spin box holds an int.
  sp_partCnt =
      addRow(2, "sp_partCnt", QStringLiteral("Number of Particles to be Traced"), kParticleMinimum,
             static_cast<int>(tRunSettings::kMaxParticles), kParticleMinimum, QString());
  cb_estimator = new QComboBox(box);
  cb_estimator->setObjectName(QStringLiteral("cb_estimator"));
  // Capitalises the first letter and adds a full stop, so "abc" becomes "Abc."; the result serves
  // as both the tool tip and the visible explanation.
  const auto description = [](tEstimator aEstimator) {
    const QString text = QString::fromLatin1(descriptionOf(aEstimator));
    return text.left(1).toUpper() + text.mid(1) + QLatin1Char('.');
  };
  for (const tEstimator estimator : kEstimators) {
    // The estimator is stored as an int item data; showSettings finds it with findData and
    // runSettings reads it back with currentData.
    cb_estimator->addItem(QString::fromLatin1(nameOf(estimator)), static_cast<int>(estimator));
    cb_estimator->setItemData(cb_estimator->count() - 1, description(estimator), Qt::ToolTipRole);
  }
  // What the chosen estimator is, in sight: the choice decides whether the footprint is right.
  auto* explanation = new QLabel(box);
  explanation->setObjectName(QStringLiteral("l_estimator"));
  explanation->setWordWrap(true);
  const auto explainChoice = [=, this] {
    explanation->setText(description(static_cast<tEstimator>(cb_estimator->currentData().toInt())));
  };
  // explainChoice is called once right away, so the label is filled before the user changes
  // anything.
  connect(cb_estimator, &QComboBox::currentIndexChanged, explanation, explainChoice);
  explainChoice();
  grid->addWidget(new QLabel(QStringLiteral("Footprint Estimator:"), box), 3, 0);
  grid->addWidget(cb_estimator, 3, 1);
  grid->addWidget(explanation, 4, 0, 1, 2);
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

  Label2 = new QLabel(QStringLiteral("Output Folder:"), centre);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addSpacing(6);
  column->addWidget(Label2);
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
  return centre;
}

// These lookups depend on the object names "tasks" and "smoothPg_esti" set in createCentre; any
// other name would leave a null pointer to dereference here.
void TmainFrm::FormCreate() {
  auto* log = findChild<tLogPanel*>(QStringLiteral("tasks"));
  auto* progress = findChild<QProgressBar*>(QStringLiteral("smoothPg_esti"));
  fMainThrd = std::make_unique<tCallMainThrd>(*log, *progress, *fRunStatus);
}

void TmainFrm::setDetectorLimits(const TZDXFile* aHeader) {
  if (aHeader == nullptr) return;
  // tGridGeometry gives the model's extent in metres, and each axis's min and max edits then range
  // from 0 to that extent.
  const tPosMeter extent = tGridGeometry(*aHeader).extent();
  for (tDecimalSpinEdit* edit : {sp_xMin, sp_xMax}) edit->setShownRange(0.0, extent.x, kMetres);
  for (tDecimalSpinEdit* edit : {sp_yMin, sp_yMax}) edit->setShownRange(0.0, extent.y, kMetres);
  for (tDecimalSpinEdit* edit : {sp_zMin, sp_zMax}) edit->setShownRange(0.0, extent.z, kMetres);
  fModelExtent->setText(QStringLiteral("The model spans x 0 to %1 m, y 0 to %2 m, z 0 to %3 m.")
                            .arg(metresText(extent.x), metresText(extent.y), metresText(extent.z)));
}

bool TmainFrm::readModelHeader(const QString& aFileName, TZDXFile& aHeader) {
  // Without this the window would carry on with a model of no cells and squeeze every
  // detector range to 0..0 without a word.
  QString problem;
  // A header can fail in two ways: its read result is false and supplies its own description, or
  // tGridGeometry rejects it with invalid_argument and the message names the file. Any other
  // exception is not caught here.
  if (const tHeaderReadResult result = aHeader.read(aFileName.toStdString()); !result) {
    problem = QString::fromStdString(result.description());
  } else {
    try {
      // A temporary is built only to run the geometry checks, and it is thrown away at once.
      tGridGeometry{aHeader};
      return true;
    } catch (const std::invalid_argument& error) {
      problem = QStringLiteral("The model data file \"%1\" cannot be used: %2")
                    .arg(aFileName, QString::fromStdString(error.what()));
    }
  }
  // Every caller returns as soon as this gives false, before touching any edit.
  fDialogs.error(this, problem + QStringLiteral("; the project is left as it was."));
  return false;
}

void TmainFrm::showSettings(const tRunSettings& aSettings) {
  sp_xMin->setValue(aSettings.detector.xMin);
  sp_xMax->setValue(aSettings.detector.xMax);
  sp_yMin->setValue(aSettings.detector.yMin);
  sp_yMax->setValue(aSettings.detector.yMax);
  sp_zMin->setValue(aSettings.detector.zMin);
  sp_zMax->setValue(aSettings.detector.zMax);
  // A project holds a 64-bit count; the window's edit takes its low 32 bits.
  sp_partCnt->setValue(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(aSettings.particleCount))));
  sp_output->setValue(aSettings.outputInterval);
  sp_duration->setValue(aSettings.duration);
  cb_estimator->setCurrentIndex(cb_estimator->findData(static_cast<int>(aSettings.estimator)));
  // These values have no edit, so they are kept in fields for runSettings to write back unchanged.
  fAgeLimit = aSettings.ageLimit;
  fSubStepFraction = aSettings.subStepFraction;
  Label1->setText(QString::fromStdString(aSettings.modelFile));
  Label2->setText(QStringLiteral("Output Folder: ") + pathText(outputFolder()));
  bt_start->setEnabled(true);
}

std::filesystem::path TmainFrm::outputFolder() const {
  // Once a session exists, the folder claimed at start is returned; before that, the folder
  // follows whatever settings are shown now.
  if (fSession) return fRunFolder;
  return tOutputFolder::of(runSettings());
}

void TmainFrm::a_CreateNewExecute() {
  const auto fileName = fDialogs.openFile(this, a_CreateNew->text(), kModelFilters);
  if (!fileName) return;
  if (QFileInfo(*fileName).suffix() != QStringLiteral("ZDX")) return;
  TZDXFile header;
  if (!readModelHeader(*fileName, header)) return;
  setDetectorLimits(&header);
  // The header is checked before any edit changes, so a bad model file leaves the shown project as
  // it was.
  showSettings(tNewProject::settings(fileName->toStdString(), header));
}

void TmainFrm::a_openTRAFileExecute() {
  const auto fileName = fDialogs.openFile(this, a_openTRAFile->text(), kOpenProjectFilters);
  if (!fileName) return;
  if (QFileInfo(*fileName).suffix().toUpper() != QStringLiteral("TRA")) return;
  fTraFile.LoadFromFile(fileName->toStdString());
  TZDXFile header;
  // The model file named inside the project is checked, not the project file itself.
  if (!readModelHeader(QString::fromStdString(fTraFile.ZDXFile()), header)) return;
  setDetectorLimits(&header);
  showSettings(tRunSettings::fromProject(fTraFile));
}

void TmainFrm::a_saveProjectExecute() {
  const auto chosen = fDialogs.saveFile(this, a_saveProject->text(), kSaveProjectFilters);
  if (!chosen) return;
  // What is saved comes from the edits as they are now, not from the project last opened.
  const tTRAFile project = runSettings().toProject();
  showingErrors(fDialogs, this, [&] { project.SaveToFile(chosen->fileName.toStdString()); });
}

// After a run, or during one once it has finished an interval, the results window opens on the
// run's last text output; its file dialog starts in the output folder. The window is shown
// first: showing it clears its chart.
void TmainFrm::a_showGraphExecute() {
  fGraphFrm.show();
  fGraphFrm.raise();
  fGraphFrm.activateWindow();
  // Label1 holds the model file and stays empty until a project is shown; until then the results
  // window keeps its own start folder.
  if (!Label1->text().isEmpty()) fGraphFrm.setOutputFolder(pathText(outputFolder()));
  const std::optional<std::filesystem::path> last =
      fSession ? fSession->monitor().files.lastTextOutput() : std::nullopt;
  // A text output is opened only when it differs from the one opened last, which fTextOutputShown
  // remembers.
  if (last && *last != fTextOutputShown) {
    fTextOutputShown = *last;
    fGraphFrm.openTextOutput(pathText(*last));
  }
}

tRunSettings TmainFrm::runSettings() const {
  tRunSettings settings;
  settings.modelFile = Label1->text().toStdString();
  settings.detector = {sp_xMin->value(), sp_xMax->value(), sp_yMin->value(),
                       sp_yMax->value(), sp_zMin->value(), sp_zMax->value()};
  settings.particleCount = sp_partCnt->value();
  settings.outputInterval = sp_output->value();
  settings.duration = sp_duration->value();
  settings.estimator = static_cast<tEstimator>(cb_estimator->currentData().toInt());
  settings.ageLimit = fAgeLimit;
  settings.subStepFraction = fSubStepFraction;
  return settings;
}

void TmainFrm::bt_startClick() {
  // Returns without a word when the model file named in Label1 is not an existing file.
  if (!QFileInfo(Label1->text()).isFile()) return;
  std::optional<tRunInputs> inputs;
  // Building, checking and claiming all happen before any widget changes, so a thrown
  // std::exception is shown and leaves the window ready for edits.
  try {
    // Refused here, while the user can still change them, rather than as a failed run.
    inputs.emplace(runSettings());
    inputs->check();
    inputs->claimOutputFolder(tOutputFolderPolicy(tOutputFolderPolicy::tMode::Replace));
  } catch (const std::exception& error) {
    fDialogs.error(this, QString::fromStdString(error.what()));
    return;
  }
  // a_saveProject is switched off here as well and turned back on once the run has started.
  for (QAction* action : {a_CreateNew, a_openTRAFile, a_saveProject}) action->setEnabled(false);
  bt_start->setEnabled(false);
  const QString oneRun = QStringLiteral(
      "A program start allows one run: start Drovelin again for another (\"Save Project\" first "
      "keeps the settings).");
  for (QAction* action : {a_CreateNew, a_openTRAFile}) action->setToolTip(oneRun);
  bt_start->setToolTip(oneRun);

  // Set before fSession exists, because from then on outputFolder() returns fRunFolder.
  fRunFolder = inputs->outputFolder();
  fSession = std::make_unique<tRunSession>(*fMainThrd);
  Label2->setText(QStringLiteral("Output Folder: ") + pathText(fRunFolder));
  smoothPg_esti->setValue(0);
  smoothPg_esti->setVisible(true);
  fSession->start(std::move(*inputs));
  // From here on, followRun runs every kRefreshInterval until the run ends.
  fProgressTimer->start(tRunSession::kRefreshInterval);
  a_saveProject->setEnabled(true);
}

void TmainFrm::followRun() {
  // A zero timeout only polls, so the window thread never blocks here.
  if (fSession->waitFor(std::chrono::milliseconds(0))) {
    ThreadTerminated();
  } else {
    fSession->refresh();
  }
}

void TmainFrm::Writeln(const std::string& aStr) {
  fMainThrd->Writeln(aStr);
}

void TmainFrm::ThreadTerminated() {
  // The timer is stopped first so followRun cannot call this method a second time; the refresh
  // that follows shows the run's final progress.
  fProgressTimer->stop();
  fSession->refresh();
  if (const std::exception_ptr error = fSession->fatalException()) {
    const tRunErrorContext context =
        fSession->errorContext(tTypeName::of(typeid(*QThread::currentThread())));
    // Any run failure is written to the log as a block, one line at a time.
    for (const std::string& line : runErrorBlock(context, tEscapedError::describe(error))) {
      Writeln(line);
    }
  }
  Writeln("");
  Writeln(
      "A program start allows one run, so \"Start Tracing\", \"Create New Project\" and "
      "\"Open Project\" stay off now. For another run, save the project if you changed it "
      "(\"Save Project\"), close Drovelin and start it again. \"Show Outputs\" opens the "
      "results of this run.");
  fRunHasEnded = true;
  // Completes a close the user asked for during the run; closeEvent then finds the session
  // finished and lets the window close.
  if (fClosingAfterRun) close();
}

// A run under way is stopped only when the user agrees; the window then stays, showing the
// run's last messages, until the run has stopped after its current pass with the outputs of
// every completed interval written, and closes itself.
void TmainFrm::closeEvent(QCloseEvent* aEvent) {
  // Only a session that is still running holds the window open; after the run ends, closing goes
  // ahead at once.
  if (fSession && !fSession->waitFor(std::chrono::milliseconds(0))) {
    aEvent->ignore();
    // While a stop is already under way, further close attempts are ignored without asking again.
    if (fClosingAfterRun) return;
    if (!fDialogs.question(
            this, QStringLiteral("A run is under way. Stop it and close Drovelin?\n\nThe run "
                                 "stops after its current pass; the outputs of the intervals "
                                 "it has completed are kept."))) {
      return;
    }
    fClosingAfterRun = true;
    // The session ends later, and then ThreadTerminated sees fClosingAfterRun and calls close
    // again.
    fMainThrd->requestStop();
    statusBar()->showMessage(
        QStringLiteral("Stopping the run after its current pass; Drovelin closes then."));
    return;
  }
  // The results window is closed together with the main window.
  fGraphFrm.close();
  QMainWindow::closeEvent(aEvent);
}

}  // namespace drovelin
