#pragma once

#include "platform/Notice.h"

namespace drovelin {

class tWindowDialogs;

// While it lives, the notices of the container writer appear as modal message boxes on the
// window thread, whichever thread raises them; the thread that raised one waits until the user
// has closed it. The previous way of showing notices returns when it ends.
class tNoticeBoxes {
 public:
  explicit tNoticeBoxes(tWindowDialogs& aDialogs);
  ~tNoticeBoxes();
  tNoticeBoxes(const tNoticeBoxes&) = delete;
  tNoticeBoxes& operator=(const tNoticeBoxes&) = delete;

 private:
  platform::NoticeHandler fPrevious;
};

}  // namespace drovelin
