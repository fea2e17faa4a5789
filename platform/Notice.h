#pragma once

#include <functional>
#include <string>

namespace drovelin::platform {

// Modal notices of the container writer. The desktop application shows them in a message box,
// the command line on standard error (the default).
using NoticeHandler = std::function<void(const std::string& text)>;

void showNotice(const std::string& text);
// Installs a handler and returns the previous one; an empty handler restores the default.
NoticeHandler setNoticeHandler(NoticeHandler handler);

}  // namespace drovelin::platform
