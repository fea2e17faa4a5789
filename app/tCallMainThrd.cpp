/*
 * Carries the run's messages and progress from whatever thread raises them to the main window's
 * log panel, progress bar and status label. Every update is wrapped in a closure and passed
 * through onWindowThread. On the log panel's thread the closure runs at once. From any other
 * thread it is queued to that thread, and the caller blocks until it has run, so references in the
 * closure stay valid and updates keep their order.
 */
#include "app/tCallMainThrd.h"

#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <cmath>

#include "app/tLogPanel.h"

namespace drovelin {

tCallMainThrd::tCallMainThrd(tLogPanel& aLog, QProgressBar& aProgress, QLabel& aStatus)
    : re01(&aLog), progress(&aProgress), fStatus(&aStatus) {}

void tCallMainThrd::onWindowThread(const std::function<void()>& aUpdate) {
  // Checking the thread first matters because a blocking queued call to one's own thread would
  // deadlock.
  if (QThread::currentThread() == re01->thread()) {
    aUpdate();
  } else {
    QMetaObject::invokeMethod(re01, aUpdate, Qt::BlockingQueuedConnection);
  }
}

void tCallMainThrd::Writeln(const std::string& aStr) {
  updateGUI_Memo(QString::fromStdString(aStr));
}

void tCallMainThrd::reportProgress(const tRunProgress& aProgress) {
  // A shareDone of 0.374 gives 37.4, rounded to 37 percent.
  const auto percent = static_cast<std::int32_t>(std::lround(100.0 * aProgress.shareDone));
  const QString text = QStringLiteral("Run: ") + QString::fromStdString(aProgress.text());
  // The text is captured by reference; the blocking call keeps it alive until the closure has run.
  onWindowThread([this, percent, &text] {
    fCounter = percent;
    DoProgress();
    fStatus->setText(text);
  });
}

void tCallMainThrd::updateGUI_Memo(const QString& aText) {
  onWindowThread([this, &aText] { re01->appendLine(aText); });
}

void tCallMainThrd::updateGUI_Progress(std::int32_t aPosition) {
  // fCounter is written on the calling thread and read by DoProgress on the window thread once the
  // call arrives there.
  fCounter = aPosition;
  onWindowThread([this] { DoProgress(); });
}

void tCallMainThrd::DoProgress() {
  progress->setValue(fCounter);
}

void tCallMainThrd::EnableProgess() {
  onWindowThread([this] { progress->setVisible(true); });
}

}  // namespace drovelin
