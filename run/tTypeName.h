#pragma once

#include <exception>
#include <string>
#include <typeinfo>

namespace drovelin {

// A C++ type's readable name split where a report of its origin needs it: the enclosing
// namespaces (the type's "module", e.g. "drovelin::platform") and the name within them
// ("IoError"). Library-internal inline namespaces such as std::__cxx11 are left out.
struct tTypeName {
  std::string module;  // "(global namespace)" for types declared outside any namespace
  std::string name;

  std::string qualified() const;
  friend bool operator==(const tTypeName&, const tTypeName&) = default;

  // From a demangled, fully qualified name such as "drovelin::platform::IoError".
  static tTypeName fromQualified(const std::string& aQualifiedName);
  static tTypeName of(const std::type_info& aType);
  template <typename T>
  static tTypeName of() {
    return of(typeid(T));
  }
};

// What escaped a piece of work: the exception's dynamic type (any thrown type, not only
// classes derived from std::exception) and its message (what() of a std::exception, empty for
// anything else).
struct tEscapedError {
  tTypeName type;
  std::string message;

  // Throws std::invalid_argument for a null aError.
  static tEscapedError describe(const std::exception_ptr& aError);
};

}  // namespace drovelin
