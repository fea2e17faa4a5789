/*
 * Turns a std::type_info into a readable name split into module and name, and describes whatever
 * an exception_ptr holds. of() demangles through the C++ ABI, and fromQualified drops the standard
 * libraries' inline namespaces. It then splits at the last "::" lying outside template or function
 * arguments. describe rethrows the error to learn its dynamic type and, for a std::exception, its
 * message.
 */
#include "run/tTypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace drovelin {

namespace {

std::string demangled(const char* aMangledName) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(aMangledName, nullptr, nullptr, &status), &std::free);
  // On any demangling failure the raw name is returned; the deleter frees the buffer
  // __cxa_demangle allocated with malloc.
  return status == 0 && readable ? std::string(readable.get()) : std::string(aMangledName);
}

// Drops the library's versioning namespaces, which say nothing about where a type belongs.
std::string withoutInlineNamespaces(std::string aName) {
  for (const char* inlineNamespace : {"__cxx11::", "__1::"}) {
    // The search restarts from the beginning after each erase, so every occurrence is removed.
    for (auto at = aName.find(inlineNamespace); at != std::string::npos;
         at = aName.find(inlineNamespace)) {
      aName.erase(at, std::char_traits<char>::length(inlineNamespace));
    }
  }
  return aName;
}

// The position of the last "::" outside template arguments, or npos.
std::size_t lastScopeSeparator(const std::string& aName) {
  std::size_t found = std::string::npos;
  int depth = 0;
  for (std::size_t at = 0; at + 1 < aName.size(); ++at) {
    if (aName[at] == '<' || aName[at] == '(') ++depth;
    if (aName[at] == '>' || aName[at] == ')') --depth;
    // Example: in "a::b<c::d>::e" the "::" inside <...> is at depth 1 and skipped, so module is
    // "a::b<c::d>" and name is "e"; at++ steps over the second colon.
    if (depth == 0 && aName[at] == ':' && aName[at + 1] == ':') found = at++;
  }
  return found;
}

}  // namespace

std::string tTypeName::qualified() const {
  return module == "(global namespace)" ? name : module + "::" + name;
}

tTypeName tTypeName::fromQualified(const std::string& aQualifiedName) {
  const std::string name = withoutInlineNamespaces(aQualifiedName);
  const std::size_t separator = lastScopeSeparator(name);
  if (separator == std::string::npos) return {"(global namespace)", name};
  return {name.substr(0, separator), name.substr(separator + 2)};
}

tTypeName tTypeName::of(const std::type_info& aType) {
  return fromQualified(demangled(aType.name()));
}

tEscapedError tEscapedError::describe(const std::exception_ptr& aError) {
  if (!aError) throw std::invalid_argument("no error to describe");
  try {
    std::rethrow_exception(aError);
  } catch (const std::exception& error) {
    return {tTypeName::of(typeid(error)), error.what()};
  } catch (...) {
    // Any other thrown type gets its type from the ABI's current-exception query and an empty
    // message.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return {type ? tTypeName::of(*type) : tTypeName{"(global namespace)", "unknown"}, ""};
  }
}

}  // namespace drovelin
