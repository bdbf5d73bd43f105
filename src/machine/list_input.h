// Listing one input of a machine run into its record: opening it (standard input first
// copied to a scratch file), waiting for a run that is changing it, reading it and
// writing its record text. Whatever goes wrong with the input becomes its error record.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "machine/inputs.h"
#include "machine/options.h"
#include "platform/file.h"

namespace gifscrib {

// A record too long to hold is written to a scratch file as it is made, its end kept here.
struct InputRecord {
  std::optional<File> spilled;  // the record's first spilledBytes, when it is long
  std::string spillPath;        // the scratch file's name where it keeps one until closed
  std::int64_t spilledBytes = 0;
  std::string text;            // the record (JSON Lines) or rows (CSV), line ends included
  bool listed = false;         // status ok or damaged
  std::int64_t bytesRead = 0;  // the file's size, for the progress line
};

InputRecord listInput(const Input& input, const MachineSettings& settings);

}  // namespace gifscrib
