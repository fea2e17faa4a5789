#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/tWindowDialogs.h"
#include "modeldata/DemoModelGenerator.h"
#include "modeldata/u_ZDXFile.h"

namespace drovelin::test {

// The application object of the test program lives from before the first test to after the
// last (see GuiTestEnvironment.cpp); without a display the windows are drawn off screen.
class GuiTestEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// Answers the windows' dialogs in place of a user, in the order the answers were queued, and
// keeps every message box text. A dialog nobody prepared an answer for is a test failure.
class ScriptedDialogs final : public tWindowDialogs {
 public:
  std::optional<QString> openFile(QWidget*, const QString&, const QList<tFileFilter>&,
                                  const QString& aFolder) override {
    openFolders << aFolder;
    return nextFile("an open dialog");
  }
  std::optional<tChosenFile> saveFile(QWidget*, const QString&,
                                      const QList<tFileFilter>&) override {
    if (saveAnswers.empty()) return unexpected("a save dialog");
    const tChosenFile answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
  }
  std::optional<QString> existingFolder(QWidget*, const QString& aTitle) override {
    lastTitle = aTitle;
    return nextFile("a folder dialog");
  }
  // Takes the proposed size unless the test queued another.
  std::optional<QSize> imageSize(QWidget*, const QString&, QSize aProposed) override {
    proposedSizes.push_back(aProposed);
    if (sizeAnswers.empty()) return aProposed;
    const QSize answer = sizeAnswers.front();
    sizeAnswers.pop_front();
    return answer;
  }
  void information(QWidget*, const QString& aText) override { informations << aText; }
  void error(QWidget*, const QString& aText) override { errors << aText; }
  bool question(QWidget*, const QString& aText) override {
    questions << aText;
    if (questionAnswers.empty()) {
      ADD_FAILURE() << "the window asked a question that the test did not expect";
      return false;
    }
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
  }

  void answerFile(const std::string& aPath) {
    fileAnswers.push_back(QString::fromStdString(aPath));
  }
  void answerSave(const std::string& aPath, int aFilterIndex = 0) {
    saveAnswers.push_back(tChosenFile{QString::fromStdString(aPath), aFilterIndex});
  }
  void answerCancel() { fileAnswers.push_back(QString()); }

  std::deque<QString> fileAnswers;  // an empty name cancels the dialog
  std::deque<tChosenFile> saveAnswers;
  std::deque<QSize> sizeAnswers;
  std::deque<bool> questionAnswers;  // true for yes
  std::vector<QSize> proposedSizes;
  QString lastTitle;
  QStringList informations;
  QStringList errors;
  QStringList questions;
  QStringList openFolders;  // where each open dialog started

 private:
  std::optional<QString> nextFile(const char* aDialog) {
    if (fileAnswers.empty()) return unexpected(aDialog);
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
  }
  static std::nullopt_t unexpected(const char* aDialog) {
    ADD_FAILURE() << "the window opened " << aDialog << " that the test did not expect";
    return std::nullopt;
  }
};

// Keeps the window thread's events flowing until aCondition holds or aTimeoutMs has passed.
inline bool processEventsUntil(const std::function<bool()>& aCondition, int aTimeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!aCondition()) {
    if (timer.elapsed() > aTimeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  QCoreApplication::processEvents();
  return true;
}

// A model data header with equal cells along each axis, written without a values file.
inline void writeModelHeader(const std::filesystem::path& aPath, int aCellsX, double aWidthX,
                             int aCellsY, double aWidthY, int aCellsZ, double aWidthZ) {
  TZDXFile header;
  header.filetype = 1;
  header.fileContent = fcAtmosphere;
  header.SpatialDimensions = 3;
  header.GridsI = aCellsX;
  header.GridsJ = aCellsY;
  header.GridsK = aCellsZ;
  header.sizedx.assign(static_cast<std::size_t>(aCellsX), static_cast<float>(aWidthX));
  header.sizedy.assign(static_cast<std::size_t>(aCellsY), static_cast<float>(aWidthY));
  header.sizedz.assign(static_cast<std::size_t>(aCellsZ), static_cast<float>(aWidthZ));
  header.simdate = "21.06.2018";
  header.simtime = "06:00:00";
  header.DataFilename = aPath.stem().string() + ".ZDT";
  std::filesystem::create_directories(aPath.parent_path());
  header.WriteFile(aPath.string());
}

// A small street canyon model, quick to trace: 24 x 24 x 8 cells of 2 m.
inline void writeCanyonModel(const std::filesystem::path& aPath) {
  DemoModelOptions options;
  options.gridsI = 24;
  options.gridsJ = 24;
  options.gridsK = 8;
  options.buildingHeight = 6.0;
  options.buildingWidth = 10.0;
  options.streetWidth = 6.0;
  DemoModelGenerator::write(aPath, options);
}

// Open land that emits everywhere under a west wind: 40 x 30 x 10 cells of 2 m.
inline void writeFlatModel(const std::filesystem::path& aPath) {
  DemoModelOptions options;
  options.preset = DemoModelOptions::Preset::Flat;
  options.gridsI = 40;
  options.gridsJ = 30;
  options.gridsK = 10;
  DemoModelGenerator::write(aPath, options);
}

// Where the pictures of the windows go: a folder in the build tree.
inline std::filesystem::path screenshotFolder() {
  const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

inline void saveScreenshot(QWidget& aWindow, const std::string& aName) {
  QCoreApplication::processEvents();
  const std::filesystem::path file = screenshotFolder() / (aName + ".png");
  EXPECT_TRUE(aWindow.grab().save(QString::fromStdString(file.string()))) << file;
}

}  // namespace drovelin::test
