// One field of the record that a table of command-line options fills, named as it is
// declared. A table's rows say by it what each option sets, so that parsing, the reset
// before it and the descriptions that tests print are all read from the rows.
#pragma once
#include <string_view>

namespace gifscrib {

template <typename Record, typename Value>
struct OptionField {
  std::string_view name;
  Value Record::*member = nullptr;

  constexpr bool given() const { return member != nullptr; }
};

}  // namespace gifscrib
