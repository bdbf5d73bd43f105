#include "driver/credits.h"

#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr std::string_view kTitleCredit = "gifscrib on Linux";           // 17 characters
constexpr std::string_view kHiddenCredit = " gifscrib, Linux edition ";  // 25 characters
static_assert(kTitleCredit.size() == 17);
static_assert(kHiddenCredit.size() == 25);

constexpr std::uint8_t kCreditAttribute = 0x9E;  // blinking yellow on blue
constexpr std::uint8_t kNormalAttribute = 0x07;  // light grey on black

}  // namespace

void writeTitleCredit(Run& run) { run.console.write(kTitleCredit); }

void showHiddenCredit(Run& run) {
  Console& con = run.console;
  con.lineEnd();
  con.setAttribute(kCreditAttribute);
  con.write(kHiddenCredit);
  // A row that scrolls in here takes the credit's colours; it is cleared below.
  con.lineEnd();
  con.setAttribute(kNormalAttribute);
  con.clearToEndOfRow();
  endRun(run);
}

}  // namespace gifscrib
