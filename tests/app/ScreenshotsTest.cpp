#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GuiTestSupport.h"
#include "app/tCallMainThrd.h"
#include "app/tLogPanel.h"
#include "app/u_tGraph.h"
#include "app/u_tMainFrm.h"
#include "support/ScratchDir.h"

namespace drovelin::test {
namespace {

// The last text output a run wrote into its output folder.
std::string lastTextOutput(const std::filesystem::path& aFolder) {
  std::vector<std::string> outputs;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder)) {
    if (entry.path().string().ends_with("_packed.xml")) outputs.push_back(entry.path().string());
  }
  std::sort(outputs.begin(), outputs.end());
  return outputs.empty() ? std::string() : outputs.back();
}

// Walks through both windows as a user would and keeps a picture of each stage in the build
// tree's "screenshots" folder, to be looked at after changes to the windows.
TEST(Screenshots, BothWindowsThroughAProjectARunAndItsResults) {
  ScratchDir dir;
  ScriptedDialogs dialogs;
  TgraphFrm graph(dialogs);
  TmainFrm window(dialogs, graph);
  window.show();

  const std::string model = (dir.root() / "field" / "atm" / "field.ZDX").string();
  writeFlatModel(model);
  dialogs.answerFile(model);
  window.findChild<QAction*>(QStringLiteral("a_CreateNew"))->trigger();
  saveScreenshot(window, "main_after_create_new");
  auto* particles = window.findChild<QSpinBox*>(QStringLiteral("sp_partCnt"));
  particles->setMinimum(1);
  particles->setValue(4000);
  // A sensor 2 m above the ground near the downwind end, so the footprint lies upwind of it.
  window.findChild<QDoubleSpinBox*>(QStringLiteral("sp_xMax"))->setValue(71.0);
  window.findChild<QDoubleSpinBox*>(QStringLiteral("sp_xMin"))->setValue(70.0);
  window.findChild<QDoubleSpinBox*>(QStringLiteral("sp_zMin"))->setValue(1.5);
  window.findChild<QDoubleSpinBox*>(QStringLiteral("sp_zMax"))->setValue(2.5);
  window.findChild<QSpinBox*>(QStringLiteral("sp_output"))->setValue(300);
  window.findChild<QSpinBox*>(QStringLiteral("sp_duration"))->setValue(600);

  auto* log = window.findChild<tLogPanel*>(QStringLiteral("tasks"));
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("bt_start")), Qt::LeftButton);
  // The worker waits for every line it writes, so it stands still while the picture is taken.
  ASSERT_TRUE(processEventsUntil([&] { return log->document()->blockCount() > 8; }));
  saveScreenshot(window, "main_during_run");
  ASSERT_TRUE(processEventsUntil([&] { return window.runHasEnded(); }, 120000));
  saveScreenshot(window, "main_after_run");

  const std::string output = lastTextOutput(dir.root() / "field" / "trajectory");
  ASSERT_FALSE(output.empty());
  window.findChild<QAction*>(QStringLiteral("a_showGraph"))->trigger();
  dialogs.answerFile(output);
  graph.findChild<QAction*>(QStringLiteral("a_open"))->trigger();
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
  auto* outputs = graph.findChild<QComboBox*>(QStringLiteral("cb_outputs"));
  auto* axis = graph.findChild<QComboBox*>(QStringLiteral("cb_axis"));
  const int flux = outputs->findText(QStringLiteral("Flux footprint"), Qt::MatchStartsWith);
  outputs->setCurrentIndex(std::max(flux, 0));
  axis->setCurrentIndex(TgraphFrm::IntegrateOverX);
  graph.findChild<QDoubleSpinBox*>(QStringLiteral("se_offset"))->setValue(2.0);
  graph.findChild<QAction*>(QStringLiteral("a_redraw"))->trigger();
  EXPECT_GT(graph.Series1()->count(), 0);
  saveScreenshot(graph, "results_profile");

  axis->setCurrentIndex(TgraphFrm::DistanceFromSensor);
  graph.findChild<QAction*>(QStringLiteral("a_redraw"))->trigger();
  EXPECT_GT(graph.Series1()->count(), 0);
  saveScreenshot(graph, "results_sensor_profile");

  axis->setCurrentIndex(TgraphFrm::IntegrateOverZ);
  graph.findChild<QAction*>(QStringLiteral("a_redraw"))->trigger();
  EXPECT_GT(graph.Series2()->count(), 0);
  saveScreenshot(graph, "results_map");
  // The picture "Save Graph" writes at a chosen size.
  QImage picture;
  picture.loadFromData(graph.chartPicture(QSize(1600, 1000), QStringLiteral("png")));
  EXPECT_EQ(picture.size(), QSize(1600, 1000));
  EXPECT_TRUE(picture.save(
      QString::fromStdString((screenshotFolder() / "results_map_saved.png").string())));
}

}  // namespace
}  // namespace drovelin::test
