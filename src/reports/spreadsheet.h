// A list as it goes to a spreadsheet: sheets of rows of cells under a row
// of captions.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kroki::reports {

// One cell: empty, a text (UTF-8) or a number. The constructors are
// implicit so that a row reads as {"101", 12.5, "Şişli"}.
struct Cell {
  std::variant<std::monostate, std::string, double> value;

  Cell() = default;
  Cell(std::string text) : value(std::move(text)) {}    // NOLINT(google-explicit-constructor)
  Cell(const char* text) : value(std::string(text)) {}  // NOLINT(google-explicit-constructor)
  template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
  Cell(Number number) : value(static_cast<double>(number)) {}  // NOLINT(google-explicit-constructor)

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value); }
  const std::string* Text() const { return std::get_if<std::string>(&value); }
  const double* Number() const { return std::get_if<double>(&value); }
};

// One sheet: its name as shown on the tab, the captions of the columns
// (the first row, in bold; none when empty) and the rows under them.
struct Sheet {
  std::string name;
  std::vector<std::string> captions;
  std::vector<std::vector<Cell>> rows;
};

}  // namespace kroki::reports
