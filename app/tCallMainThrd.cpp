#include "app/tCallMainThrd.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <stdexcept>

#include "app/tLogPanel.h"
#include "run/tRunThread.h"

namespace drovelin {

tCallMainThrd::tCallMainThrd(tLogPanel& aLog, QProgressBar& aProgress, QObject* aParent)
    : QThread(aParent), re01(&aLog), progress(&aProgress) {}

tCallMainThrd::~tCallMainThrd() {
  finishBeforeClosing();
}

void tCallMainThrd::startRun(std::function<void(tMessageChannel&)> aBody) {
  if (fStarted) throw std::logic_error("the run thread starts only once per program start");
  fStarted = true;
  fBody = std::move(aBody);
  start(QThread::HighPriority);
}

void tCallMainThrd::run() {
  {
    std::lock_guard lock(fMutex);
    fThreadId = drovelin::currentThreadId();  // the system's number, not the toolkit's handle
  }
  std::exception_ptr escaped;
  try {
    fBody(*this);
  } catch (...) {
    escaped = std::current_exception();
  }
  std::lock_guard lock(fMutex);
  fFatalException = escaped;
}

void tCallMainThrd::onWindowThread(const std::function<void()>& aUpdate) {
  if (QThread::currentThread() == re01->thread()) {
    aUpdate();
  } else {
    QMetaObject::invokeMethod(re01, aUpdate, Qt::BlockingQueuedConnection);
  }
}

void tCallMainThrd::Writeln(const std::string& aStr) {
  updateGUI_Memo(QString::fromStdString(aStr));
}

void tCallMainThrd::updateGUI_Memo(const QString& aText) {
  onWindowThread([this, &aText] { re01->appendLine(aText); });
}

void tCallMainThrd::updateGUI_Progress(std::int32_t aPosition) {
  fCounter = aPosition;
  onWindowThread([this] { DoProgress(); });
}

void tCallMainThrd::DoProgress() {
  progress->setValue(fCounter);
}

void tCallMainThrd::EnableProgess() {
  onWindowThread([this] { progress->setVisible(true); });
}

void tCallMainThrd::finishBeforeClosing() {
  if (!isRunning()) return;
  requestStop();
  while (!wait(QDeadlineTimer(20))) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

std::uint64_t tCallMainThrd::ThreadID() const {
  std::lock_guard lock(fMutex);
  return fThreadId;
}

std::exception_ptr tCallMainThrd::FatalException() const {
  std::lock_guard lock(fMutex);
  return fFatalException;
}

tRunErrorContext tCallMainThrd::errorContext() const {
  return {ThreadID(), tTypeName::of<tCallMainThrd>(), tTypeName::of<QThread>(),
          tTypeName::of(typeid(*QThread::currentThread()))};
}

}  // namespace drovelin
