#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "run/tTypeName.h"

namespace drovelin {

// Where a failed run ran: the worker thread's id, the class whose body it ran and the class
// that class is built on, and the class standing for the thread that reports the end.
struct tRunErrorContext {
  std::uint64_t threadId = 0;
  tTypeName threadClass;
  tTypeName threadParentClass;
  tTypeName handlerThreadClass;
};

// The six lines written through the message channel when an error ended a run:
//   ** Terminating thread <id> **
//   ** Error in <module of the error's type>, <module> **
//   ** Additional Info: <thread class>, <its module>, <its module>, <thread class> **
//   ** Additional Info: <module of the handler's thread class>, <same module> **
//   ** Additional Info: <parent class>, <its module>, <parent class> **
//   ** Thread raised exception in : [<error's type>] <message>  **
// A module is the namespace that declares the type; C++ records no separate scope, so the
// module stands in for it.
std::vector<std::string> runErrorBlock(const tRunErrorContext& aContext,
                                       const tEscapedError& aError);

}  // namespace drovelin
