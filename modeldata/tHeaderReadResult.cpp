/*
 * Builds the message and the old result code for the status of a header read. Both methods switch
 * on fStatus alone. fFile appears in every failure message, while fDetail is used only for
 * Unreadable and NotAHeader.
 */
#include "modeldata/tHeaderReadResult.h"

#include <utility>

namespace drovelin {

tHeaderReadResult::tHeaderReadResult(tStatus aStatus, std::string aFile, std::string aDetail)
    : fStatus(aStatus), fFile(std::move(aFile)), fDetail(std::move(aDetail)) {}

std::string tHeaderReadResult::description() const {
  switch (fStatus) {
    case tStatus::Read:
      return {};
    case tStatus::NoFile:
      return "cannot read the model data header " + fFile + ": no such file";
    case tStatus::Unreadable:
      return "cannot read the model data header " + fFile + ": " + fDetail;
    case tStatus::NotAHeader:
      // An empty detail means the file is no container at all; otherwise the detail is quoted as
      // the container's type.
      return fFile + " is not a model data header (ZDX): " +
             (fDetail.empty() ? std::string("it is no container file of the model")
                              : "it is a container file of the type \"" + fDetail + "\"");
    case tStatus::Vanished:
      return "cannot read the model data header " + fFile + ": the file vanished while it was read";
  }
  // Reached only for a value outside the listed enumerators, such as one produced by a cast.
  return {};
}

std::int32_t tHeaderReadResult::code() const {
  switch (fStatus) {
    case tStatus::Read:
      return 0;
    case tStatus::Vanished:
      return -2;
    // NoFile, Unreadable and NotAHeader all give -1.
    default:
      return -1;
  }
}

}  // namespace drovelin
