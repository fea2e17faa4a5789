/*
 * Drives the main window of the tracing program through its named child widgets and actions, with
 * scripted dialogs answering every file, save and question prompt, and checks what the window
 * shows, logs and writes. The fixture owns a scratch directory, the scripted dialogs, a results
 * window and the main window. Its helpers find children by object name, write a model, create a
 * project from it, click Start and pump events until the run has ended. Parameterized suites cover
 * which actions each stage of the window's life enables, the ranges of a new project, clamping of
 * typed numbers, saving and reopening, the run log and output files, closing during a run, and
 * lines sent to the log from another thread. A test must create or open a project before Start
 * does anything.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/GuiTestSupport.h"
#include "app/tCallMainThrd.h"
#include "app/tLogPanel.h"
#include "app/u_tGraph.h"
#include "app/u_tMainFrm.h"
#include "modeldata/TZDTFile.h"
#include "output/u_tTraOutFile.h"
#include "project/u_tTRAFile.h"
#include "run/tRunSession.h"
#include "support/ScratchDir.h"

namespace drovelin::test {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
  // returning void; a missing child is reported with its name and nullptr is returned.
  template <typename T>
  T* child(const char* aName) {
    T* found = window.findChild<T*>(QString::fromLatin1(aName));
    EXPECT_NE(found, nullptr) << aName;
    return found;
  }
  // Thin typed lookups; each name is an object name the window gives its widget or action.
  QDoubleSpinBox* decimalEdit(const char* aName) { return child<QDoubleSpinBox>(aName); }
  QSpinBox* integerEdit(const char* aName) { return child<QSpinBox>(aName); }
  QAction* action(const char* aName) { return child<QAction>(aName); }
  QPushButton* startButton() { return child<QPushButton>("bt_start"); }
  tLogPanel* log() { return child<tLogPanel>("tasks"); }

  // With an empty log, QString::split keeps the empty part and gives one empty string, so last()
  // still works.
  QStringList logLines() { return log()->toPlainText().split(QLatin1Char('\n')); }

  // Models sit in project/atm under the scratch root; the run writes beside that folder, see
  // outputFolder. The default upper-case .ZDX is the only extension Create New accepts.
  std::string modelPath(const std::string& aName = "model.ZDX") {
    return (dir.root() / "project" / "atm" / aName).string();
  }

  // The file answer must be queued before the trigger, because the action asks for its file while
  // the trigger runs.
  void createNew(const std::string& aPath) {
    dialogs.answerFile(aPath);
    action("a_CreateNew")->trigger();
  }

  // A project on the small canyon model, set up for a quick run of few particles from a box
  // low above the crossing of two streets.
  void prepareQuickRun(int aParticles = 150) {
    // The model file must exist before Create New reads its header for the ranges.
    writeCanyonModel(modelPath());
    createNew(modelPath());
    // A 4 by 4 by 2 m source box centred on x = y = 19 m, one to three metres above the ground.
    const std::map<const char*, double> box = {{"sp_xMin", 17.0}, {"sp_xMax", 21.0},
                                               {"sp_yMin", 17.0}, {"sp_yMax", 21.0},
                                               {"sp_zMin", 1.0},  {"sp_zMax", 3.0}};
    for (const auto& [edit, value] : box) decimalEdit(edit)->setValue(value);
    // The window asks for at least a million particles; a test run needs far fewer.
    integerEdit("sp_partCnt")->setMinimum(1);
    // 600 s traced with an output every 300 s, so two intervals.
    integerEdit("sp_partCnt")->setValue(aParticles);
    integerEdit("sp_duration")->setValue(600);
    integerEdit("sp_output")->setValue(300);
  }

  // A real mouse click, not a call to the slot, so a disabled button ignores it as a user's click
  // would.
  void clickStart() { QTest::mouseClick(startButton(), Qt::LeftButton); }

  // The event loop must run for the window to see the run end. A false result means the wait gave
  // up, so callers assert on it.
  bool waitForRunEnd() {
    return processEventsUntil([this] { return window.runHasEnded(); });
  }

  // The run's output folder: "trajectory" beside the model's folder.
  QString outputFolder() const {
    return QString::fromStdString((dir.root() / "project" / "trajectory").string());
  }
  // The line of the log that opens the summary, or -1.
  qsizetype finishedLine() {
    const QStringList lines = logLines();
    // Returns the first match, counting from the top of the log.
    for (qsizetype n = 0; n < lines.size(); ++n) {
      if (lines[n].startsWith(QStringLiteral("Simulation finished: "))) return n;
    }
    return -1;
  }

  // Members are built in declaration order: the dialogs before the results window, and both before
  // the main window that takes them. They are destroyed in reverse, so the main window goes first.
  ScratchDir dir;
  ScriptedDialogs dialogs;
  TgraphFrm graph{dialogs};
  TmainFrm window{dialogs, graph};
};

// --- States of the actions ------------------------------------------------------------------

enum class Stage { NoProject, ProjectReady, RunStarted, RunEnded };

// The expected enabled state of Start, Create New and Open Project once the stage is reached; name
// becomes the test name's suffix.
struct StateCase {
  const char* name;
  Stage stage;
  bool start;
  bool createNew;
  bool openProject;
};

class MainWindowStates : public MainWindowTest, public ::testing::WithParamInterface<StateCase> {
 protected:
  // Each stage builds on the one before. An ASSERT failure here returns from this helper only, and
  // the test then checks the states anyway. At RunStarted the run is still going when the test
  // ends.
  void reach(Stage aStage) {
    if (aStage == Stage::NoProject) return;
    prepareQuickRun();
    if (aStage == Stage::ProjectReady) return;
    clickStart();
    if (aStage == Stage::RunStarted) return;
    ASSERT_TRUE(waitForRunEnd());
    // Clicking again changes nothing: one run per program start.
    clickStart();
  }
};

// The dialog errors are joined into the failure message so a failed check shows what went wrong.
TEST_P(MainWindowStates, EnablesTheActionsOfTheState) {
  const StateCase& state = GetParam();
  reach(state.stage);
  EXPECT_EQ(startButton()->isEnabled(), state.start);
  EXPECT_EQ(action("a_CreateNew")->isEnabled(), state.createNew);
  EXPECT_EQ(action("a_openTRAFile")->isEnabled(), state.openProject);
  // Saving and showing the outputs stay possible in every state.
  EXPECT_TRUE(action("a_saveProject")->isEnabled());
  EXPECT_TRUE(action("a_showGraph")->isEnabled());
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

// Start is on only with a project and no run. Create New and Open Project stay on until a run
// begins, then stay off.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, MainWindowStates,
    ::testing::Values(StateCase{"NoProject", Stage::NoProject, false, true, true},
                      StateCase{"ProjectReady", Stage::ProjectReady, true, true, true},
                      StateCase{"RunStarted", Stage::RunStarted, false, false, false},
                      StateCase{"RunEnded", Stage::RunEnded, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Create New Project ---------------------------------------------------------------------

struct CreateNewCase {
  // cellsX cells of widthX metres give extentX, the expected upper limit of the x edits; boxMin
  // and boxMax are the expected one-metre box.
  const char* name;
  int cellsX;
  double widthX;
  double extentX;
  double boxMin;
  double boxMax;
};

class CreateNewProject : public MainWindowTest,
                         public ::testing::WithParamInterface<CreateNewCase> {};

// The box ends at the middle of each axis rounded and starts one metre below it. For example, 100
// cells of 2 m give 200 m and a middle of 100, so the box runs from 99 to 100.
TEST_P(CreateNewProject, PlacesAOneMetreBoxInTheMiddleOfTheModel) {
  const CreateNewCase& c = GetParam();
  writeModelHeader(modelPath(), c.cellsX, c.widthX, 10, 3.0, 6, 2.0);
  createNew(modelPath());

  EXPECT_EQ(decimalEdit("sp_xMin")->minimum(), 0.0);
  EXPECT_EQ(decimalEdit("sp_xMax")->maximum(), c.extentX);
  EXPECT_EQ(decimalEdit("sp_xMin")->value(), c.boxMin);
  EXPECT_EQ(decimalEdit("sp_xMax")->value(), c.boxMax);
  // y: 10 cells of 3 m give 30 m and the box 14 to 15; z: 6 cells of 2 m, 12 m, 5 to 6.
  EXPECT_EQ(decimalEdit("sp_yMax")->maximum(), 30.0);
  EXPECT_EQ(decimalEdit("sp_yMin")->value(), 14.0);
  EXPECT_EQ(decimalEdit("sp_yMax")->value(), 15.0);
  EXPECT_EQ(decimalEdit("sp_zMax")->maximum(), 12.0);
  EXPECT_EQ(decimalEdit("sp_zMin")->value(), 5.0);
  EXPECT_EQ(decimalEdit("sp_zMax")->value(), 6.0);
  // The window starts with a million particles; a new project asks for six.
  EXPECT_EQ(integerEdit("sp_partCnt")->value(), 6000000);
  EXPECT_EQ(integerEdit("sp_output")->value(), 600);
  EXPECT_EQ(integerEdit("sp_duration")->value(), 1200);
  // The estimator whose footprint is right, with a sentence that says what it is.
  EXPECT_EQ(child<QComboBox>("cb_estimator")->currentText(), QStringLiteral("reflecting"));
  EXPECT_TRUE(child<QLabel>("l_estimator")->text().startsWith(QStringLiteral("Surfaces reflect")));
  // The model's path is kept in a hidden label.
  EXPECT_EQ(child<QLabel>("Label1")->text().toStdString(), modelPath());
  EXPECT_FALSE(child<QLabel>("Label1")->isVisible());
  EXPECT_TRUE(startButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Extents, CreateNewProject,
                         ::testing::Values(CreateNewCase{"HundredCellsOf2m", 100, 2.0, 200.0, 99.0,
                                                         100.0},
                                           // 62.5 rounds to the even 62.
                                           CreateNewCase{"Extent125m", 50, 2.5, 125.0, 61.0, 62.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each wrong extension is ignored without an error and without loading anything, and a cancelled
// dialog changes nothing. The checks are the window's starting values: an x range up to 1, a
// million particles, no model path and Start off.
TEST_F(MainWindowTest, CreateNewIgnoresAnythingButAnUpperCaseZdxExtensionAndACancel) {
  for (const std::string name : {"lower.zdx", "mixed.Zdx", "other.ZDI"}) {
    writeModelHeader(modelPath(name), 100, 2.0, 10, 2.0, 6, 2.0);
    createNew(modelPath(name));
  }
  dialogs.answerCancel();
  action("a_CreateNew")->trigger();

  EXPECT_EQ(decimalEdit("sp_xMax")->maximum(), 1.0);
  EXPECT_EQ(integerEdit("sp_partCnt")->value(), 1000000);
  EXPECT_TRUE(child<QLabel>("Label1")->text().isEmpty());
  EXPECT_FALSE(startButton()->isEnabled());
  EXPECT_TRUE(dialogs.errors.isEmpty());
  // An empty queue shows the action asked for a file all four times, so each ignored name was
  // really offered.
  EXPECT_TRUE(dialogs.fileAnswers.empty());
}

// The error names the unreadable file, and the ranges keep their starting limit of 1 instead of
// collapsing.
TEST_F(MainWindowTest, AModelFileThatIsNoHeaderIsNamedInsteadOfEmptyingTheRanges) {
  const std::string broken = dir.write("broken.ZDX", "this is not a model data header\r\n");
  createNew(broken);

  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString(broken)));
  EXPECT_EQ(decimalEdit("sp_xMax")->maximum(), 1.0);
  EXPECT_FALSE(startButton()->isEnabled());
}

// --- Typing into the spin edits ---------------------------------------------------------

struct TypingCase {
  const char* name;
  // The object name of the spin edit the keys are typed into.
  const char* edit;
  const char* typed;
  // The value the edit must hold after Enter, read as a double even for integer edits.
  double value;
  const char* said;  // in the status line; nullptr when the number typed stands
};

class TypingIntoAnEdit : public MainWindowTest, public ::testing::WithParamInterface<TypingCase> {};

// A number typed beyond the range becomes the nearer end of it, and the status line says so
// with the range; the toolkit's own edit would refuse the keystroke that leaves the range and
// keep the digits typed so far (95 into a range of 0 to 12 would give 9).
TEST_P(TypingIntoAnEdit, KeepsTheNumberWithinTheRangeInsteadOfCuttingDigits) {
  const TypingCase& c = GetParam();
  writeModelHeader(modelPath(), 100, 2.0, 10, 3.0, 6, 2.0);  // 200 by 30 by 12 m
  createNew(modelPath());
  // Shown so the edit can take keyboard focus for the key clicks.
  window.show();
  auto* edit = child<QAbstractSpinBox>(c.edit);
  edit->setFocus();
  // Selected first so the typed text replaces the current value instead of joining it.
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromLatin1(c.typed));
  // Enter ends the input; only then is the number checked against the range.
  QTest::keyClick(edit, Qt::Key_Enter);

  // Both spin box types are read through one double; the integers tested here convert exactly.
  const auto* decimal = qobject_cast<QDoubleSpinBox*>(edit);
  const double value =
      decimal != nullptr ? decimal->value() : qobject_cast<QSpinBox*>(edit)->value();
  EXPECT_EQ(value, c.value);
  const QString said = window.statusBar()->currentMessage();
  if (c.said == nullptr) {
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
  } else {
    EXPECT_EQ(said, QString::fromLatin1(c.said));
  }
}

// 95 above 12 becomes 12, and 12 below the million minimum becomes a million, which this test
// leaves unlowered. 2,000,000,000 still fits an int but exceeds 1,000,000,000. The message repeats
// the typed text as typed and writes the range and the result with thousands separators.
INSTANTIATE_TEST_SUITE_P(
    SpinEdits, TypingIntoAnEdit,
    ::testing::Values(
        TypingCase{"AboveTheModel", "sp_zMax", "95", 12.0,
                   "zMax limit: 95 lies outside the range 0 to 12 m; set to 12."},
        TypingCase{"InsideTheModel", "sp_zMax", "7.5", 7.5, nullptr},
        TypingCase{"BelowTheParticleMinimum", "sp_partCnt", "12", 1000000.0,
                   "Number of Particles to be Traced: 12 lies outside the range 1,000,000 to "
                   "1,000,000,000; set to 1,000,000."},
        TypingCase{"AboveTheLongestInterval", "sp_output", "2000000000", 1000000000.0,
                   "Output Interval [s]: 2000000000 lies outside the range 0 to 1,000,000,000 s; "
                   "set to 1,000,000,000."}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Save Project and Open Project ----------------------------------------------------------

TEST_F(MainWindowTest, SaveAndOpenGiveTheProjectBackRoundedToFiveDecimals) {
  // 200 by 200 by 20 m, so 150.25 and 19.99999 lie within range. yMax keeps the new project's
  // value of 100, the middle of 200 m.
  writeModelHeader(modelPath(), 100, 2.0, 100, 2.0, 10, 2.0);
  createNew(modelPath());
  decimalEdit("sp_xMin")->setValue(12.345678);
  decimalEdit("sp_xMax")->setValue(150.25);
  decimalEdit("sp_yMin")->setValue(0.00001);
  decimalEdit("sp_zMax")->setValue(19.99999);
  integerEdit("sp_partCnt")->setValue(2500000);
  integerEdit("sp_output")->setValue(900);
  integerEdit("sp_duration")->setValue(3600);
  // Given without an extension, the name is saved as saved.tra.
  dialogs.answerSave(dir.path("saved"));
  action("a_saveProject")->trigger();
  ASSERT_TRUE(std::filesystem::exists(dir.path("saved.tra")));
  // An upper-case copy checks that Open accepts the extension in either case.
  std::filesystem::copy_file(dir.path("saved.tra"), dir.path("UPPER.TRA"));

  for (const char* name : {"saved.tra", "UPPER.TRA"}) {
    SCOPED_TRACE(name);
    // A fresh set of dialogs and windows for each file, built in the fixture's order, so nothing
    // the first window holds can leak into the result.
    ScriptedDialogs otherDialogs;
    TgraphFrm otherGraph(otherDialogs);
    TmainFrm reopened(otherDialogs, otherGraph);
    otherDialogs.answerFile(dir.path(name));
    reopened.findChild<QAction*>(QStringLiteral("a_openTRAFile"))->trigger();

    // Reads a decimal edit of the reopened window by name.
    const auto edit = [&](const char* aName) {
      return reopened.findChild<QDoubleSpinBox*>(QString::fromLatin1(aName))->value();
    };
    // Stored in single precision, 12.34568 comes back as 12.3456802...; shown rounded again.
    EXPECT_EQ(edit("sp_xMin"), 12.34568);
    EXPECT_EQ(edit("sp_xMax"), 150.25);
    EXPECT_EQ(edit("sp_yMin"), 0.00001);
    EXPECT_EQ(edit("sp_yMax"), 100.0);
    EXPECT_EQ(edit("sp_zMax"), 19.99999);
    // The run settings follow the integer edits of the opened project, and the model path comes
    // back as saved.
    EXPECT_EQ(reopened.runSettings().particleCount, 2500000);
    EXPECT_EQ(reopened.runSettings().outputInterval, 900);
    EXPECT_EQ(reopened.runSettings().duration, 3600);
    EXPECT_EQ(reopened.runSettings().modelFile, modelPath());
    EXPECT_EQ(reopened.traFile().ZDXFile(), modelPath());
    EXPECT_TRUE(reopened.findChild<QPushButton*>(QStringLiteral("bt_start"))->isEnabled());
    EXPECT_TRUE(otherDialogs.errors.isEmpty());
  }
}

// The estimator is chosen beside the particle count, saved with the project and shown again when
// it is opened; the project's age limit and sub-step fraction, which the window has no edit for,
// go along unchanged.
TEST_F(MainWindowTest, TheEstimatorChoiceAndItsSettingsTravelWithTheProject) {
  writeModelHeader(modelPath(), 100, 2.0, 100, 2.0, 10, 2.0);
  // Written straight through the project file class, since the window cannot set the age limit or
  // the sub-step fraction.
  tTRAFile project;
  project.setZDXFile(modelPath());
  project.setDetectorValues(10, 12, 10, 12, 2, 4);
  project.setPartCount(1000000);
  project.setOutputInterval(600);
  project.setDuration(600);
  project.setEstimator("reflecting");
  project.setAgeLimit(7200);
  project.setSubStepFraction(0.005);
  project.SaveToFile(dir.path("aged.tra"));
  dialogs.answerFile(dir.path("aged.tra"));
  action("a_openTRAFile")->trigger();
  auto* choice = window.findChild<QComboBox*>(QStringLiteral("cb_estimator"));
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->currentText(), QStringLiteral("reflecting"));
  EXPECT_EQ(window.runSettings().estimator, tEstimator::Reflecting);
  EXPECT_EQ(window.runSettings().ageLimit, 7200.0);
  EXPECT_EQ(window.runSettings().subStepFraction, 0.005);

  // Switching the choice changes the run settings at once, before any save.
  choice->setCurrentText(QStringLiteral("specified"));
  EXPECT_EQ(window.runSettings().estimator, tEstimator::Specified);
  dialogs.answerSave(dir.path("specified"));
  action("a_saveProject")->trigger();
  choice->setCurrentText(QStringLiteral("reflecting"));
  dialogs.answerSave(dir.path("reflecting"));
  action("a_saveProject")->trigger();

  // The file saved with specified holds the default age limit and sub-step fraction. The one saved
  // after switching back to reflecting holds the opened 7200 and 0.005 again.
  const struct {
    const char* file;
    const char* estimator;
    double ageLimit;
    double subStepFraction;
  } saved[] = {{"specified.tra", "specified", tRunSettings::kDefaultAgeLimit,
                tRunSettings::kDefaultSubStepFraction},
               {"reflecting.tra", "reflecting", 7200.0, 0.005}};
  // Each saved file is opened in a window of its own and checked against its row.
  for (const auto& c : saved) {
    ScriptedDialogs otherDialogs;
    TgraphFrm otherGraph(otherDialogs);
    TmainFrm reopened(otherDialogs, otherGraph);
    otherDialogs.answerFile(dir.path(c.file));
    reopened.findChild<QAction*>(QStringLiteral("a_openTRAFile"))->trigger();
    EXPECT_EQ(reopened.findChild<QComboBox*>(QStringLiteral("cb_estimator"))->currentText(),
              QString::fromLatin1(c.estimator))
        << c.file;
    EXPECT_EQ(nameOf(reopened.runSettings().estimator), c.estimator) << c.file;
    EXPECT_EQ(reopened.runSettings().ageLimit, c.ageLimit) << c.file;
    EXPECT_EQ(reopened.runSettings().subStepFraction, c.subStepFraction) << c.file;
  }
}

TEST_F(MainWindowTest, OpenProjectIgnoresOtherExtensionsAndNamesAMissingModel) {
  // The project points at a model in a folder that was never created.
  tTRAFile project;
  project.setZDXFile(dir.path("gone/atm/model.ZDX"));
  project.SaveToFile(dir.path("lost.tra"));
  std::filesystem::copy_file(dir.path("lost.tra"), dir.path("lost.txt"));

  // The same contents under a .txt name are ignored without an error.
  dialogs.answerFile(dir.path("lost.txt"));
  action("a_openTRAFile")->trigger();
  EXPECT_TRUE(dialogs.errors.isEmpty());

  // The .tra file is read, and its missing model is named in exactly one error.
  dialogs.answerFile(dir.path("lost.tra"));
  action("a_openTRAFile")->trigger();
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString(dir.path("gone/atm/model.ZDX"))));
  EXPECT_FALSE(startButton()->isEnabled());
}

// Without a project the edits' starting values are saved with an empty model path.
TEST_F(MainWindowTest, SaveWithoutAProjectStoresTheShownValuesAndNoModel) {
  dialogs.answerSave(dir.path("empty.tra"));
  action("a_saveProject")->trigger();

  tTRAFile saved;
  saved.LoadFromFile(dir.path("empty.tra"));
  EXPECT_EQ(saved.ZDXFile(), "");
  EXPECT_EQ(saved.PartCount(), 1000000);
  EXPECT_EQ(saved.OutputInterval(), 600);
  EXPECT_EQ(saved.Duration(), 1200);
  // The stored detector xMax is zero, not the x edit's starting limit of 1.
  EXPECT_EQ(saved.Detector().xMax, 0.0);
}

// --- Start Tracing --------------------------------------------------------------------------

TEST_F(MainWindowTest, StartDoesNothingWhenTheModelFileHasGone) {
  prepareQuickRun();
  std::filesystem::remove(modelPath());
  clickStart();

  EXPECT_EQ(window.session(), nullptr);
  EXPECT_TRUE(startButton()->isEnabled());
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// A zero output interval is refused with an error that names it; the window stays ready, with
// Start and Create New still on.
TEST_F(MainWindowTest, AnOutputIntervalOfZeroIsRefusedBeforeTheRun) {
  prepareQuickRun();
  integerEdit("sp_output")->setValue(0);
  clickStart();

  EXPECT_EQ(window.session(), nullptr);
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("output interval")));
  EXPECT_TRUE(startButton()->isEnabled());
  EXPECT_TRUE(action("a_CreateNew")->isEnabled());
}

// The log opens with a 54-star separator, the start line, the separator and a blank line. It ends
// with the summary, the footprint figures, the output folder and a listing of the files in it.
TEST_F(MainWindowTest, ARunWritesItsLinesInOrderWithTheSummaryAndItsFilesAtTheEnd) {
  prepareQuickRun(120);
  clickStart();
  ASSERT_TRUE(waitForRunEnd());

  const QStringList lines = logLines();
  const QString separator(54, QLatin1Char('*'));
  ASSERT_GE(lines.size(), 12);
  EXPECT_EQ(lines[0], separator);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Simulation started: ")))
      << lines[1].toStdString();
  EXPECT_EQ(lines[2], separator);
  EXPECT_EQ(lines[3], QString());
  // The summary, the figures of the last interval's footprint and how far to trust them, then
  // the output folder and the files the run wrote into it.
  const qsizetype f = finishedLine();
  // At least two lines must come before the summary, for the blank line and the separator checked
  // above it.
  ASSERT_GE(f, 2);
  ASSERT_GE(lines.size(), f + 8);
  EXPECT_EQ(lines[f - 2], QString());
  EXPECT_EQ(lines[f - 1], separator);
  EXPECT_TRUE(lines[f + 1].endsWith(QStringLiteral("elapsed since start of the simulation")));
  EXPECT_TRUE(
      lines[f + 2].startsWith(QStringLiteral("Total amount of particles through emitter: ")));
  EXPECT_EQ(lines[f + 3], QStringLiteral("Total amount of particles simulated: 120"));
  // A new project traces with the reflecting estimator, whose arrivals the summary explains.
  EXPECT_TRUE(lines[f + 4].startsWith(QStringLiteral("Arrivals are touchdowns on emitting ")))
      << lines[f + 4].toStdString();
  EXPECT_EQ(lines[f + 5], separator);
  EXPECT_TRUE(lines[f + 6].startsWith(QStringLiteral("Flux footprint of the last interval: ")))
      << lines[f + 6].toStdString();
  // indexOf gives -1 when the line is missing, which the ASSERT_GT check below rejects.
  const qsizetype folder = lines.indexOf(QStringLiteral("Output folder: ") + outputFolder());
  ASSERT_GT(folder, f + 6);
  EXPECT_FALSE(window.session()->fatalException());

  QStringList written;
  // Each name gets the two-space indent the log uses for its listing.
  for (const auto& entry : std::filesystem::directory_iterator(outputFolder().toStdString())) {
    written << QStringLiteral("  ") + QString::fromStdString(entry.path().filename().string());
  }
  EXPECT_EQ(lines[folder + 1], QStringLiteral("Files written: %1").arg(written.size()));
  QStringList listed = lines.mid(folder + 2, written.size());
  // Both lists are sorted because the directory iterator's order is unspecified.
  listed.sort();
  written.sort();
  EXPECT_EQ(listed, written);
  EXPECT_TRUE(std::any_of(written.begin(), written.end(), [](const QString& aName) {
    return aName.endsWith(QStringLiteral("_packed.xml"));
  }));
}

// What stays off after a run, why, and what to do for another: the log's last line, and the
// tool tips of what is off.
TEST_F(MainWindowTest, AfterARunTheWindowSaysWhereTheOutputsAreAndHowToRunAgain) {
  // The output folder label is filled in as soon as the project exists and stays the same after
  // the run.
  prepareQuickRun(120);
  EXPECT_EQ(child<QLabel>("Label2")->text(), QStringLiteral("Output Folder: ") + outputFolder());
  clickStart();
  ASSERT_TRUE(waitForRunEnd());

  EXPECT_EQ(child<QLabel>("Label2")->text(), QStringLiteral("Output Folder: ") + outputFolder());
  // The log's last line and the tool tips of the disabled controls say why they are off.
  const QString last = logLines().last();
  EXPECT_TRUE(last.startsWith(QStringLiteral("A program start allows one run")))
      << last.toStdString();
  EXPECT_TRUE(last.contains(QStringLiteral("close Drovelin and start it again")));
  EXPECT_TRUE(startButton()->toolTip().contains(QStringLiteral("one run")));
  EXPECT_TRUE(action("a_CreateNew")->toolTip().contains(QStringLiteral("one run")));
  EXPECT_TRUE(action("a_openTRAFile")->toolTip().contains(QStringLiteral("one run")));
}

TEST_F(MainWindowTest, ShowOutputsOpensTheRunsLastTextOutputWithItsDialogInTheOutputFolder) {
  prepareQuickRun(120);
  clickStart();
  ASSERT_TRUE(waitForRunEnd());
  action("a_showGraph")->trigger();

  // The newest text output of the run must lie in the output folder.
  const std::optional<std::filesystem::path> last =
      window.session()->monitor().files.lastTextOutput();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->parent_path().string(), outputFolder().toStdString());
  EXPECT_TRUE(graph.isVisible());
  ASSERT_FALSE(graph.traOutFile().fOutList.empty());
  // 3.0 is the sp_zMax set by prepareQuickRun, so the results window loaded the detector of this
  // run.
  EXPECT_EQ(graph.traOutFile().fDetector.zMax, 3.0);
  // The flux footprint drawn as a map straight away.
  EXPECT_GT(graph.Series2()->count(), 0);
  EXPECT_TRUE(dialogs.informations.isEmpty()) << "no box to click away";

  // The results window's own Open is cancelled; only the folder its dialog starts in is checked.
  dialogs.answerCancel();
  graph.findChild<QAction*>(QStringLiteral("a_open"))->trigger();
  ASSERT_EQ(dialogs.openFolders.size(), 2);  // Create New Project, then the results window's
  EXPECT_EQ(dialogs.openFolders.last(), outputFolder());
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowTest, ARunSaysWhichFilesOfAnEarlierRunItReplaces) {
  prepareQuickRun(120);
  // A log file left by an earlier run is placed in the output folder before Start.
  std::filesystem::create_directories(outputFolder().toStdString());
  const std::string earlierLog = outputFolder().toStdString() + "/logFile.log";
  std::ofstream(earlierLog) << "an earlier run\r\n";
  clickStart();
  ASSERT_TRUE(waitForRunEnd());

  const QStringList lines = logLines();
  // The notice counts and lists the earlier files and comes before the summary.
  const qsizetype said = lines.indexOf(
      QStringLiteral("The output folder %1 holds 1 file(s) of an earlier run that this run "
                     "replaces:")
          .arg(outputFolder()));
  ASSERT_GE(said, 0) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(lines[said + 1], QStringLiteral("  logFile.log"));
  EXPECT_LT(said, finishedLine());
}

TEST_F(MainWindowTest, TheProgressBarAndTheTimeLeftFollowTheRun) {
  // Found before the run, so the same widgets are checked throughout.
  auto* bar = child<QProgressBar>("smoothPg_esti");
  auto* status = child<QLabel>("l_runStatus");
  prepareQuickRun(400);
  // Many short intervals: long enough to watch, stopped by the test.
  integerEdit("sp_output")->setValue(2);
  integerEdit("sp_duration")->setValue(2000);
  // Shown so that isVisible reflects the bar's own state.
  window.show();
  EXPECT_FALSE(bar->isVisible());
  clickStart();
  EXPECT_TRUE(bar->isVisible());
  // Waits until the time left is a real estimate rather than the placeholder.
  ASSERT_TRUE(processEventsUntil([&] {
    return status->text().contains(QStringLiteral("left")) &&
           !status->text().contains(QStringLiteral("--:--:--"));
  })) << status->text().toStdString();
  EXPECT_TRUE(status->text().startsWith(QStringLiteral("Run: "))) << status->text().toStdString();
  EXPECT_TRUE(status->text().contains(QStringLiteral("interval"))) << status->text().toStdString();
  EXPECT_LT(bar->value(), 100);

  // Stopping from the test ends the run early. The bar and the status then still report the run as
  // complete.
  window.mainThrd().requestStop();
  ASSERT_TRUE(waitForRunEnd());
  EXPECT_EQ(bar->value(), 100);
  EXPECT_TRUE(status->text().contains(QStringLiteral("100% done, 00:00:00 left")))
      << status->text().toStdString();
}

TEST_F(MainWindowTest, AFailingRunEndsItsLogWithTheErrorBlock) {
  // A values file that holds the object codes, which the check before the run reads, but no
  // wind: the run starts and fails loading the fields.
  writeModelHeader(modelPath(), 10, 2.0, 10, 2.0, 6, 2.0);
  // The first 100 of the 10 × 10 × 6 = 600 values, one 10 by 10 layer's worth.
  std::vector<float> objects(10 * 10 * 6, 0.0f);
  std::fill(objects.begin(), objects.begin() + 100, 11.0f);  // an emitting ground
  // One field of object codes and no wind fields.
  TZDTFile::Write((dir.root() / "project" / "atm" / "model.ZDT"), {10, 10, 6}, {{objects}});
  createNew(modelPath());
  // Lowered as in prepareQuickRun, since the window's minimum is a million.
  integerEdit("sp_partCnt")->setMinimum(1);
  integerEdit("sp_partCnt")->setValue(10);
  clickStart();
  ASSERT_TRUE(waitForRunEnd());
  // The failure is reported in the log, not in an error dialog.
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();

  const QStringList lines = logLines();
  // The error block is found by its first line, which carries the session's thread id, and is six
  // lines long.
  const qsizetype first = lines.indexOf(
      QStringLiteral("** Terminating thread %1 **").arg(window.session()->threadId()));
  ASSERT_GE(first, 0) << lines.join(QLatin1Char('\n')).toStdString();
  ASSERT_GE(lines.size(), first + 6);
  const QStringList block = lines.mid(first, 6);
  EXPECT_EQ(block[1], QStringLiteral("** Error in drovelin::platform, drovelin::platform **"));
  EXPECT_EQ(block[2],
            QStringLiteral("** Additional Info: tRunThread, drovelin, drovelin, tRunThread **"));
  EXPECT_TRUE(block[3].startsWith(QStringLiteral("** Additional Info: ")));
  EXPECT_EQ(block[4], QStringLiteral("** Additional Info: thread, std, thread **"));
  EXPECT_TRUE(block[5].startsWith(QStringLiteral("** Thread raised exception in : [IoError] ")))
      << block[5].toStdString();
  EXPECT_TRUE(block[5].endsWith(QStringLiteral("  **")));
  // The failed run never reaches its summary.
  EXPECT_FALSE(lines.contains(QStringLiteral("Total amount of particles simulated: 10")));
  // Before the block the folder and what the run wrote into it: only its log, begun at the start
  // and ended with the reason it failed.
  EXPECT_EQ(lines[first - 3], QStringLiteral("Output folder: ") + outputFolder());
  EXPECT_EQ(lines[first - 2], QStringLiteral("Files written: 1"));
  EXPECT_EQ(lines[first - 1], QStringLiteral("  logFile.log"));
  // The window stays in its run state.
  EXPECT_FALSE(startButton()->isEnabled());
  EXPECT_FALSE(action("a_CreateNew")->isEnabled());
}

struct CloseCase {
  const char* name;
  // Queued as the answer before the window is closed.
  bool stop;  // the answer to "Stop it and close Drovelin?"
};

class ClosingDuringARun : public MainWindowTest, public ::testing::WithParamInterface<CloseCase> {};

// Closing asks first; the window stays until the stopped run has written the outputs of every
// interval it completed, and only then closes.
TEST_P(ClosingDuringARun, AsksAndStaysUntilTheRunHasStopped) {
  prepareQuickRun(100);
  // Far more intervals than the test could wait for.
  integerEdit("sp_output")->setValue(10);
  integerEdit("sp_duration")->setValue(1000000);
  window.show();
  clickStart();
  // Once an interval is complete, so that there are outputs to keep.
  ASSERT_TRUE(processEventsUntil(
      [&] { return window.session()->monitor().files.lastTextOutput().has_value(); }));
  // The answer must be queued before close, since close asks the question while it runs.
  dialogs.questionAnswers.push_back(GetParam().stop);
  window.close();

  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].contains(QStringLiteral("Stop it and close")));
  EXPECT_TRUE(window.isVisible()) << "the window stays while the run goes on or stops";
  if (!GetParam().stop) {
    EXPECT_FALSE(window.mainThrd().stopRequested());
    return;  // the run goes on; the window's end stops it
  }
  // With Stop, the window hides itself only after the run has ended.
  ASSERT_TRUE(processEventsUntil([&] { return !window.isVisible(); }));
  EXPECT_TRUE(window.runHasEnded());
  EXPECT_TRUE(logLines().contains(QStringLiteral("Simulation stopped by the user!")));

  // Every interval the run log counts left its text output, and the output is whole.
  const std::filesystem::path folder = outputFolder().toStdString();
  std::size_t textOutputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Only the packed XML files count as text outputs, and each must load without throwing.
    if (!entry.path().string().ends_with("_packed.xml")) continue;
    ++textOutputs;
    tTraOutFile output;
    EXPECT_NO_THROW(output.LoadFromFile(entry.path().string()));
  }
  std::ifstream log(folder / "logFile.log");
  std::size_t intervalLines = 0;
  // Matches lines of the run log that begin with a date. The optional carriage return covers lines
  // ending in CR LF, which getline leaves in place.
  const std::regex intervalLine("\\d{4}-\\d\\d-\\d\\d;.*\r?");
  for (std::string line; std::getline(log, line);) {
    if (std::regex_match(line, intervalLine)) ++intervalLines;
  }
  EXPECT_GE(textOutputs, 1u);
  // One text output per interval the log records, so no interval's output is missing or extra.
  EXPECT_EQ(textOutputs, intervalLines);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingDuringARun,
                         ::testing::Values(CloseCase{"Stop", true}, CloseCase{"GoOn", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Message channel ------------------------------------------------------------------------

TEST_F(MainWindowTest, LinesFromTheWorkerAndTheWindowThreadAppearInCallOrder) {
  constexpr int kLines = 20;
  std::atomic<int> workerReturned{0};
  std::atomic<int> windowWrote{0};
  // The worker writes its line n only after the window thread has written n lines, so the two
  // alternate in a fixed order.
  std::thread worker([&] {
    for (int n = 0; n < kLines; ++n) {
      while (windowWrote.load() < n) std::this_thread::sleep_for(std::chrono::microseconds(50));
      window.Writeln("worker " + std::to_string(n));
      workerReturned.store(n + 1);
    }
  });
  for (int n = 0; n < kLines; ++n) {
    // The worker's Writeln returns only once the window thread has handled it, so events must be
    // pumped while waiting. If a line never arrives, windowWrote is raised to release the worker
    // so join cannot hang.
    if (!processEventsUntil([&] { return workerReturned.load() == n + 1; })) {
      ADD_FAILURE() << "the worker's line " << n << " was not delivered";
      windowWrote.store(kLines);
      break;
    }
    // The call returned only after the line was shown.
    EXPECT_EQ(logLines().last(), QStringLiteral("worker %1").arg(n));
    window.Writeln("window " + std::to_string(n));
    windowWrote.store(n + 1);
  }
  // Keeps the events flowing until the worker's last call has returned, so the join below cannot
  // wait on a blocked call.
  processEventsUntil([&] { return workerReturned.load() == kLines; });
  worker.join();

  QStringList expected;
  for (int n = 0; n < kLines; ++n) {
    expected << QStringLiteral("worker %1").arg(n) << QStringLiteral("window %1").arg(n);
  }
  // 40 lines, alternating worker then window, from 0 to 19.
  EXPECT_EQ(logLines(), expected);
}

TEST_F(MainWindowTest, TheWorkerCanShowAndMoveTheProgressBar) {
  auto* bar = child<QProgressBar>("smoothPg_esti");
  // isVisibleTo checks the bar against the window, which this test never shows.
  EXPECT_FALSE(bar->isVisibleTo(&window));
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // Both calls are made from a thread other than the window's; events are pumped meanwhile so
    // any work they hand to the window thread can run.
    window.mainThrd().EnableProgess();
    window.mainThrd().updateGUI_Progress(42);
    done.store(true);
  });
  EXPECT_TRUE(processEventsUntil([&] { return done.load(); }));
  worker.join();

  EXPECT_TRUE(bar->isVisibleTo(&window));
  EXPECT_EQ(bar->value(), 42);
}

}  // namespace
}  // namespace drovelin::test
