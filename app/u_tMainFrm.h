#pragma once

#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QSpinBox>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "app/tRangeSpinEdit.h"
#include "project/u_tTRAFile.h"
#include "run/tRunSettings.h"

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace drovelin {

class TZDXFile;
class TgraphFrm;
class tCallMainThrd;
class tLogPanel;
class tRunSession;
class tWindowDialogs;

using tDecimalSpinEdit = tRangeSpinEdit<QDoubleSpinBox>;
using tIntegerSpinEdit = tRangeSpinEdit<QSpinBox>;

// The main window: creates a project from a model data file or opens a saved one, lets the user
// edit the detector box, the particle count, the output interval and the duration, saves the
// project, starts the program's one run session and follows it from a timer: the run's messages
// come through the message channel into its log panel, its progress and time left show under
// it, and its output folder above the log. Closing the window during a run asks whether to stop
// it, and the window stays until the run has stopped.
class TmainFrm final : public QMainWindow {
  Q_OBJECT

 public:
  static inline const QString kCaption = QStringLiteral("Drovelin");
  static constexpr int kClientWidth = 1062;
  static constexpr int kClientHeight = 764;

  // aGraphFrm is the results window that "Show Outputs" shows; it outlives this window.
  TmainFrm(tWindowDialogs& aDialogs, TgraphFrm& aGraphFrm, QWidget* aParent = nullptr);
  ~TmainFrm() override;

  void a_CreateNewExecute();
  void a_openTRAFileExecute();
  void a_saveProjectExecute();
  void a_showGraphExecute();
  void bt_startClick();
  // Lets every detector spin edit range from 0 to the model's extent along its axis; nothing
  // happens without a header.
  void setDetectorLimits(const TZDXFile* aHeader);
  // The message channel: one line to the log panel, from any thread, returning once shown.
  void Writeln(const std::string& aStr);
  // Runs on the window thread when the run has ended.
  void ThreadTerminated();

  // The settings as the window shows them now; a run reads them once, at its start.
  tRunSettings runSettings() const;
  const tTRAFile& traFile() const { return fTraFile; }
  tCallMainThrd& mainThrd() const { return *fMainThrd; }
  // The run session of this program start, once started.
  tRunSession* session() const { return fSession.get(); }
  // Whether the run has ended and the window has said so.
  bool runHasEnded() const { return fRunHasEnded; }

 protected:
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  void createActions();
  QWidget* createDetectorBox();
  QWidget* createParticleBox();
  QWidget* createCentre();
  void FormCreate();
  // Reads a model data header, or says which file could not be read and gives false.
  bool readModelHeader(const QString& aFileName, TZDXFile& aHeader);
  void showSettings(const tRunSettings& aSettings);
  // Where the outputs of the project shown go, or went.
  std::filesystem::path outputFolder() const;
  // Called by the timer while a run goes: refreshes its progress, or learns of its end.
  void followRun();
  // An edit that says in the status line when it set a number typed to the nearer end of its
  // range, naming itself by aCaption.
  template <typename Edit>
  Edit* rangeSpinEdit(const QString& aName, const QString& aCaption, QWidget* aParent);

  tWindowDialogs& fDialogs;
  TgraphFrm& fGraphFrm;
  tTRAFile fTraFile;
  std::unique_ptr<tCallMainThrd> fMainThrd;
  std::unique_ptr<tRunSession> fSession;
  bool fRunHasEnded = false;
  std::filesystem::path fRunFolder;
  std::filesystem::path fTextOutputShown;  // what "Show Outputs" last opened
  bool fClosingAfterRun = false;
  QTimer* fProgressTimer;
  QLabel* fRunStatus;
  QLabel* fModelExtent;

  QAction* a_CreateNew;
  QAction* a_openTRAFile;
  QAction* a_saveProject;
  QAction* a_showGraph;
  tDecimalSpinEdit* sp_xMin;
  tDecimalSpinEdit* sp_xMax;
  tDecimalSpinEdit* sp_yMin;
  tDecimalSpinEdit* sp_yMax;
  tDecimalSpinEdit* sp_zMin;
  tDecimalSpinEdit* sp_zMax;
  tIntegerSpinEdit* sp_output;
  tIntegerSpinEdit* sp_duration;
  tIntegerSpinEdit* sp_partCnt;
  QComboBox* cb_estimator;
  // The project's age limit and sub-step fraction of the reflecting estimator; the window shows
  // no edit for them.
  double fAgeLimit = tRunSettings::kDefaultAgeLimit;
  double fSubStepFraction = tRunSettings::kDefaultSubStepFraction;
  QPushButton* bt_start;
  QLabel* Label2;
  tLogPanel* tasks;
  QLabel* Label1;
  QProgressBar* smoothPg_esti;
};

}  // namespace drovelin
