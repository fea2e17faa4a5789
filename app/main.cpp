#include <QApplication>

#include "app/tNoticeBoxes.h"
#include "app/tWindowDialogs.h"
#include "app/u_tGraph.h"
#include "app/u_tMainFrm.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Drovelin"));

  drovelin::tQtDialogs dialogs;
  drovelin::tNoticeBoxes notices(dialogs);
  drovelin::TgraphFrm graphFrm(dialogs);
  // Only the main window ends the program when it closes; the results window just hides.
  graphFrm.setAttribute(Qt::WA_QuitOnClose, false);
  drovelin::TmainFrm mainFrm(dialogs, graphFrm);
  mainFrm.show();
  return QApplication::exec();
}
