#pragma once

#include <QMainWindow>
#include <QString>
#include <string>

#include "project/u_tTRAFile.h"
#include "run/tRunSettings.h"

class QAction;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace drovelin {

class TZDXFile;
class TgraphFrm;
class tCallMainThrd;
class tLogPanel;
class tWindowDialogs;

// The main window: creates a project from a model data file or opens a saved one, lets the user
// edit the detector box, the particle count, the output interval and the duration, saves the
// project, starts the program's one run on the worker thread and shows the run's messages in
// its log panel.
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
  // Runs on the window thread when the run's thread has ended.
  void ThreadTerminated();

  // The settings as the window shows them now; a run reads them once, at its start.
  tRunSettings runSettings() const;
  const tTRAFile& traFile() const { return fTraFile; }
  tCallMainThrd& mainThrd() const { return *fMainThrd; }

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
  void showProject(const tTRAFile& aProject);

  tWindowDialogs& fDialogs;
  TgraphFrm& fGraphFrm;
  tTRAFile fTraFile;
  tCallMainThrd* fMainThrd = nullptr;

  QAction* a_CreateNew;
  QAction* a_openTRAFile;
  QAction* a_saveProject;
  QAction* a_showGraph;
  QDoubleSpinBox* sp_xMin;
  QDoubleSpinBox* sp_xMax;
  QDoubleSpinBox* sp_yMin;
  QDoubleSpinBox* sp_yMax;
  QDoubleSpinBox* sp_zMin;
  QDoubleSpinBox* sp_zMax;
  QSpinBox* sp_output;
  QSpinBox* sp_duration;
  QSpinBox* sp_partCnt;
  QPushButton* bt_start;
  tLogPanel* tasks;
  QLabel* Label1;
  QProgressBar* smoothPg_esti;
};

}  // namespace drovelin
