#include <QApplication>
#include <memory>

#include "app/GuiTestSupport.h"

namespace drovelin::test {

namespace {

int gArgc = 1;
char gName[] = "tests_app";
char* gArgv[] = {gName, nullptr};
std::unique_ptr<QApplication> gApplication;

// Registered before main runs the tests. Deleting the application at the end of the tests,
// instead of among the exit handlers, keeps Qt's own clean-up in the order it expects.
const auto* const gRegistered = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

}  // namespace

void GuiTestEnvironment::SetUp() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  gApplication = std::make_unique<QApplication>(gArgc, gArgv);
}

void GuiTestEnvironment::TearDown() {
  gApplication.reset();
}

}  // namespace drovelin::test
