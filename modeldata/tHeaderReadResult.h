#pragma once

#include <cstdint>
#include <string>

namespace drovelin {

// What reading a model data header came to: true when the header was read, otherwise a status
// and a description that names the file and the problem, so that every caller says the same
// thing about the same file. The reader's result codes of old (0, -1, -2) follow from it.
class tHeaderReadResult {
 public:
  enum class tStatus {
    Read,
    NoFile,      // nothing at the path
    Unreadable,  // something at the path that cannot be opened: a folder, no permission
    NotAHeader,  // a file of another kind; the detail says what its container holds, if any
    Vanished,    // gone between the look at its kind and the read
  };

  // aDetail: for Unreadable why, for NotAHeader the container's file type (empty when the file
  // is no container).
  tHeaderReadResult(tStatus aStatus, std::string aFile, std::string aDetail = {});

  explicit operator bool() const { return fStatus == tStatus::Read; }
  tStatus status() const { return fStatus; }
  const std::string& file() const { return fFile; }
  // One sentence without a full stop, for example "cannot read the model data header
  // /p/a.ZDX: no such file" or "/p/a.ZDX is not a model data header (ZDX): it is a container
  // file of the type \"ParticleDispersionInput\""; empty when the header was read.
  std::string description() const;
  // 0 read; -2 vanished while reading; -1 for every other failure.
  std::int32_t code() const;

 private:
  tStatus fStatus;
  std::string fFile;
  std::string fDetail;
};

}  // namespace drovelin
