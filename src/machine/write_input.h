// The write operations of a machine run, one input at a time: --add, --add-file, --remove,
// --strip, --copy-from, --restore and --extract. What the options name (the text, the
// source file, the records, the output) is read or opened once, before the first input;
// each input is then opened, locked (waiting at most --wait for another run), put right
// if a killed run left a change unfinished, listed, changed as planned (or, with
// --dry-run, only planned), and its record written: the listing's fields of the file as
// it now is, and changed, size_before, size_after, removed and added.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/inputs.h"
#include "machine/list_input.h"
#include "machine/options.h"

namespace gifscrib {

class WriteRun {
 public:
  // Prepares the run; nullopt with the line that says why when what the options name
  // cannot be read or made (the run then changes nothing).
  static std::unique_ptr<WriteRun> prepare(const MachineSettings& settings, std::string& failure);
  ~WriteRun();
  WriteRun(const WriteRun&) = delete;
  WriteRun& operator=(const WriteRun&) = delete;

  // Takes the input. A file replaced by a new one is held, its new file written but not
  // yet synced nor in its place, until a batch of them is put in place together; each
  // record comes out once its file is in place (or left as it was), in input order: the
  // records completed by this input, its own and those held before it, are appended to
  // ready. A file that could not be changed keeps its old bytes and its record says why
  // (listed false).
  void writeInput(const Input& input, std::vector<InputRecord>& ready);

  // Puts every held new file in its place now; the records appended to ready.
  void placeHeld(std::vector<InputRecord>& ready);

  // Ends the run: the extraction file gets its name. False with the line that says why.
  bool finish(std::string& failure);

 private:
  struct State;
  explicit WriteRun(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace gifscrib
