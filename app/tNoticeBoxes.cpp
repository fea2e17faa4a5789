/*
 * Installs a notice handler that shows each notice as an information box on the application's
 * thread and blocks the raising thread until the box closes; the destructor puts the previous
 * handler back.
 */
#include "app/tNoticeBoxes.h"

#include <QApplication>
#include <QThread>

#include "app/tWindowDialogs.h"

namespace drovelin {

tNoticeBoxes::tNoticeBoxes(tWindowDialogs& aDialogs) {
  // aDialogs is captured by reference and must outlive this object, because the handler stays
  // installed until the destructor runs.
  fPrevious = platform::setNoticeHandler([&aDialogs](const std::string& aText) {
    const auto show = [&aDialogs, &aText] {
      aDialogs.information(QApplication::activeWindow(), QString::fromStdString(aText));
    };
    if (QThread::currentThread() == qApp->thread()) {
      show();
    } else {
      QMetaObject::invokeMethod(qApp, show, Qt::BlockingQueuedConnection);
    }
  });
}

tNoticeBoxes::~tNoticeBoxes() {
  platform::setNoticeHandler(std::move(fPrevious));
}

}  // namespace drovelin
