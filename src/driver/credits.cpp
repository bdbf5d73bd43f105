#include "driver/credits.h"

#include <string>

#include "platform/process.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

// The credits name the system: "gifscrib on Linux" and " gifscrib, Linux edition ".
constexpr std::size_t kTitleCreditWidth = 17;
constexpr std::size_t kHiddenCreditWidth = 25;

std::string fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

constexpr std::uint8_t kCreditAttribute = 0x9E;  // blinking yellow on blue
constexpr std::uint8_t kNormalAttribute = 0x07;  // light grey on black

}  // namespace

void writeTitleCredit(Run& run) {
  run.console.write(fitted("gifscrib on " + std::string(hostSystemName()), kTitleCreditWidth));
}

void showHiddenCredit(Run& run) {
  Console& con = run.console;
  con.lineEnd();
  con.setAttribute(kCreditAttribute);
  con.write(
      fitted(" gifscrib, " + std::string(hostSystemName()) + " edition ", kHiddenCreditWidth));
  // A row that scrolls in here takes the credit's colours; it is cleared below.
  con.lineEnd();
  con.setAttribute(kNormalAttribute);
  con.clearToEndOfRow();
  endRun(run);
}

}  // namespace gifscrib
