/*
 * Checks that a qualified type name splits into its namespace and its own name, and that a
 * captured exception is described by its dynamic type and message. The split happens at the last
 * scope separator outside template arguments and drops an inline namespace such as __cxx11. A type
 * with no scope gets the namespace "(global namespace)".
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/IoError.h"
#include "run/tTypeName.h"

namespace drovelin {

namespace apptest {
// Declared inside drovelin::apptest, so the described namespace has two levels.
struct ESample : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace apptest

namespace {

struct SplitCase {
  const char* name;
  const char* qualified;
  tTypeName expected;
};

// Test names in listings show the case's name instead of its bytes.
void PrintTo(const SplitCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class SplitCases : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCases, SplitsTheNamespaceFromTheName) {
  EXPECT_EQ(tTypeName::fromQualified(GetParam().qualified), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TypeName, SplitCases,
                         testing::Values(SplitCase{"Nested",
                                                   "drovelin::platform::IoError",
                                                   {"drovelin::platform", "IoError"}},
                                         SplitCase{
                                             "GlobalType", "int", {"(global namespace)", "int"}},
                                         SplitCase{"InlineNamespaceDropped",
                                                   "std::__cxx11::basic_string<char>",
                                                   {"std", "basic_string<char>"}},
                                         // Scope separators inside template arguments do not split.
                                         SplitCase{"TemplateArguments",
                                                   "ns::Outer<a::B, c::D>::Inner<e::F>",
                                                   {"ns::Outer<a::B, c::D>", "Inner<e::F>"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Throws a copy of the argument and catches it at once. This yields an exception_ptr whose dynamic
// type is the argument's own type.
std::exception_ptr thrown(auto aError) {
  try {
    throw aError;
  } catch (...) {
    return std::current_exception();
  }
}

TEST(EscapedError, NamesTheDynamicTypeAndMessage) {
  const std::exception_ptr error = thrown(apptest::ESample("bar"));
  EXPECT_EQ(tEscapedError::describe(error).type, (tTypeName{"drovelin::apptest", "ESample"}));
  EXPECT_EQ(tEscapedError::describe(error).message, "bar");

  // A library error, whose message carries the file path it was made with.
  const tEscapedError io =
      tEscapedError::describe(thrown(platform::IoError("/x/y.ZDT", "too few values")));
  EXPECT_EQ(io.type, (tTypeName{"drovelin::platform", "IoError"}));
  EXPECT_NE(io.message.find("/x/y.ZDT"), std::string::npos);
}

TEST(EscapedError, NamesThrownValuesThatAreNoExceptions) {
  // A thrown int has no what(), so its message is empty. A null pointer holds nothing to describe
  // and is refused.
  const tEscapedError error = tEscapedError::describe(thrown(42));
  EXPECT_EQ(error.type, (tTypeName{"(global namespace)", "int"}));
  EXPECT_EQ(error.message, "");
  EXPECT_THROW(tEscapedError::describe(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace drovelin
