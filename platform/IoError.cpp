/*
 * The message joins the path and the problem; the path is kept separately.
 */
#include "platform/IoError.h"

namespace drovelin::platform {

IoError::IoError(const std::filesystem::path& path, const std::string& problem)
    : std::runtime_error(path.string() + ": " + problem), path_(path) {}

}  // namespace drovelin::platform
