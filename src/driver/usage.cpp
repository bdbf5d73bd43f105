/*
 * Draws the usage box from top to bottom and ends the run, and derives the short program name from
 * a path. The switch rows come straight from the switch table, so a row with usage text shows up
 * here by itself. Each line must fill 79 columns, either padded by textRow or written in counted
 * pieces.
 */
#include "driver/usage.h"

#include "driver/credits.h"
#include "driver/switch_table.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr int kBoxInside = 77;  // the box is 79 columns: two borders and this

// Code page 437 box-drawing characters.
constexpr char kDoubleVertical = '\xBA';

std::string border(char left, char fill, char right) {
  return left + std::string(kBoxInside, fill) + right;
}

std::string textRow(std::string_view inside) {
  std::string row(1, kDoubleVertical);
  row += inside;
  // Pads a short text and cuts one over 77 characters, so the right border stays in column 79.
  row.resize(1 + kBoxInside, ' ');
  return row + kDoubleVertical;
}

}  // namespace

std::string deriveProgramName(std::string_view path) {
  std::string_view file = path;
  if (const std::size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  // The extension goes before the cut to 8 characters: "C:\BIN\GIFSCRIB.EXE" becomes
  // "GIFSCRIB.EXE", then "GIFSCRIB".
  if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos && dot > 0) {
    file = file.substr(0, dot);
  }
  std::string name(file.substr(0, 8));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return name;
}

void showUsage(Run& run) {
  Console& con = run.console;
  const std::string_view name = std::string_view(run.programName).substr(0, 8);
  con.lineEnd();
  con.writeLine(border('\xC9', '\xCD', '\xBB'));
  std::string title = "\xBA  The GIF SCRIBULAR v1.33";
  title.resize(59, ' ');  // the credit fills the 17 columns after it
  con.write(title);
  writeTitleCredit(run);
  con.write("  ");
  con.writeChar(kDoubleVertical);
  con.lineEnd();
  con.writeLine(border('\xCC', '\xCD', '\xB9'));
  con.writeLine(
      textRow("  Purpose:  Embeds, views, extracts, removes textual comments in GIF files."));
  con.writeLine(border('\xC7', '\xC4', '\xB6'));
  con.write("\xBA  USAGE:  ");
  con.write(name);
  con.write(" [GIF name] [text name/filename] OR [\"text\"] [switches]    ");
  // Makes up for a short name, four spaces for one of four letters; the cut to 8 above keeps this
  // count from going below zero.
  con.write(std::string(8 - name.size(), ' '));
  con.writeChar(kDoubleVertical);
  con.lineEnd();
  con.writeLine(border('\xC7', '\xC4', '\xB6'));
  con.writeLine(textRow("  Switches:"));
  for (const DosSwitch& row : kDosSwitches) {
    if (!row.usage.empty()) con.writeLine(textRow(row.usage));
  }
  con.write(border('\xC8', '\xCD', '\xBC'));
  endRun(run);
}

}  // namespace gifscrib
