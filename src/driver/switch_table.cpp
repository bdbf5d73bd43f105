/*
 * Matches typed tokens against the rows of the switch table and gathers from the same rows the
 * settings fields they touch, so a field named in a new row is found by both without a change
 * here.
 */
#include "driver/switch_table.h"

#include <algorithm>

namespace gifscrib {
namespace {

bool matches(const DosSwitch& row, std::string_view token) {
  switch (row.form) {
    case SwitchForm::word: return token == row.word;
    case SwitchForm::withDigit:
      // The length test allows exactly one digit: "/E3" fits the "/E" row, while "/E", "/E0" and
      // "/E12" do not.
      return token.size() == row.word.size() + 1 && token.starts_with(row.word) &&
             token.back() >= '1' && token.back() <= '9';
    case SwitchForm::alone: return false;
  }
  return false;
}

}  // namespace

const DosSwitch* findSwitch(std::string_view token) {
  for (const DosSwitch& row : kDosSwitches) {
    if (matches(row, token)) return &row;
  }
  return nullptr;
}

std::vector<SwitchField> switchFields() {
  std::vector<SwitchField> fields;
  const auto add = [&fields](const SwitchField& field) {
    if (!field.given()) return;
    // Several rows can share a field, as both "/E" rows do with endSwitches, so it is compared by
    // member pointer.
    const bool known = std::any_of(fields.begin(), fields.end(),
                                   [&](const SwitchField& f) { return f.member == field.member; });
    if (!known) fields.push_back(field);
  };
  for (const DosSwitch& row : kDosSwitches) {
    add(row.counts);
    add(row.sets);
  }
  // Members of one access level lie at rising addresses in the order of their declaration.
  const RunSettings probe;
  const auto address = [&probe](const SwitchField& f) { return &(probe.*f.member); };
  std::sort(fields.begin(), fields.end(), [&](const SwitchField& a, const SwitchField& b) {
    return std::less<const std::uint8_t*>()(address(a), address(b));
  });
  return fields;
}

}  // namespace gifscrib
