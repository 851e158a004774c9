#pragma once
// JSON values and the one canonical writer.
//
// Inside the program every number is a double: parse() turns integers into
// doubles on arrival, so two documents that the page wrote the same way always
// compare and print the same way. The writer prints numbers exactly as the
// page's JavaScript would (shortest round-trip form, no ".0", exponent only
// where JavaScript uses one), so what we store reads back byte for byte.

#include <boost/json.hpp>

#include <string>
#include <string_view>

#include "base/result.h"

namespace pv::json {

using Value = boost::json::value;
using Object = boost::json::object;
using Array = boost::json::array;
using String = boost::json::string;

// Parses text into a value with every number as a double.
Result<Value> parse(std::string_view text);

// Turns every integer in v (at any depth) into a double.
void normaliseNumbers(Value& v);

// Compact JSON: members in their stored order.
std::string write(const Value& v);
void writeTo(std::string& out, const Value& v);

// Compact JSON with object keys sorted at every level (stable files).
std::string writeSorted(const Value& v);
void writeSortedTo(std::string& out, const Value& v);

// A number as JavaScript's String(n) prints it. NaN and infinities give "null",
// as JSON.stringify does.
std::string numberText(double d);

// A JSON string literal with JavaScript's escaping.
void quoteTo(std::string& out, std::string_view s);

// The default text form of a value, used wherever values are compared or
// summarised as text: text as itself, numbers in shortest form with an
// exponent from 1e+06 upward or below 1e-04 ("1e+06", "1.5e-05"),
// true/false, "<nil>" for a missing value (nullptr) or null, and
// compact JSON-like text for objects and arrays.
std::string defaultText(const Value* v);

// Number of a value: true and the number when v is a JSON number.
bool asNumber(const Value* v, double& out);

}  // namespace pv::json
