#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

// Limits the size of the files this process writes for its lifetime, so that a write fails
// half-way as on a full disk: the write that crosses the limit is cut short and the next one
// fails with EFBIG ("File too large"). The signal that would end the process is ignored.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t aBytes) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &fSaved), 0);
    rlimit limited = fSaved;
    limited.rlim_cur = aBytes;
    fPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &fSaved);
    std::signal(SIGXFSZ, fPreviousHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit fSaved{};
  void (*fPreviousHandler)(int) = SIG_DFL;
};
