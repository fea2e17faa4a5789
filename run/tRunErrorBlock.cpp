/*
 * Builds the six lines of the failure report from the thread context and the escaped error. Each
 * line repeats its modules and names in the fixed pattern the header shows. Only the module of the
 * handler's thread class is used, not its name. The strings go in unchanged, so an empty module
 * leaves nothing between the commas.
 */
#include "run/tRunErrorBlock.h"

namespace drovelin {

std::vector<std::string> runErrorBlock(const tRunErrorContext& aContext,
                                       const tEscapedError& aError) {
  const tTypeName& thread = aContext.threadClass;
  const tTypeName& parent = aContext.threadParentClass;
  const std::string& handlerModule = aContext.handlerThreadClass.module;
  return {
      "** Terminating thread " + std::to_string(aContext.threadId) + " **",
      "** Error in " + aError.type.module + ", " + aError.type.module + " **",
      "** Additional Info: " + thread.name + ", " + thread.module + ", " + thread.module + ", " +
          thread.name + " **",
      "** Additional Info: " + handlerModule + ", " + handlerModule + " **",
      "** Additional Info: " + parent.name + ", " + parent.module + ", " + parent.name + " **",
      "** Thread raised exception in : [" + aError.type.name + "] " + aError.message + "  **",
  };
}

}  // namespace drovelin
