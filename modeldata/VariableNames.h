#pragma once

#include <string>
#include <string_view>

namespace drovelin {

// A variable name of a model data header split into its name and its unit. The model writes
// the unit in round or square brackets at the end of the name ("Flow u (m/s)").
struct VariableName {
  std::string name;  // up to the last opening bracket, a blank before it included ("Flow u ")
  std::string unit;  // between that bracket and the last character ("m/s"); empty without one
};

// The split the header readers apply: the last "(" or "[" starts the unit, and the last
// character is taken for the closing bracket, whatever it is.
VariableName splitVariableName(std::string_view text);

// The inverse for writing a header again: name + "(" + unit + ")", or the name alone when the
// unit is empty. Square brackets of the original come back as round ones.
std::string joinVariableName(std::string_view name, std::string_view unit);

}  // namespace drovelin
