// One input's record when its file goes away or changes under the listing: an error
// record, never a record of bytes that are not there.
#include "machine/list_input.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "base/run_end.h"
#include "machine/file_listing.h"
#include "platform/file.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::GifBuilder;
using test::TempDir;

TEST(ListInput, AListedFileThatVanishedGetsAnErrorRecord) {
  TempDir dir;
  Input input;
  input.name = "gone.gif";
  input.hostPath = dir.file("gone.gif");
  input.listed = true;
  const InputRecord record = listInput(input, MachineSettings{});
  EXPECT_FALSE(record.listed);
  const nlohmann::json j = nlohmann::json::parse(record.text);
  EXPECT_EQ("error", j["status"]);
  EXPECT_EQ("gone.gif", j["file"]);
  EXPECT_NE(std::string::npos, j["error"].get<std::string>().find("gone.gif"));
}

TEST(ListInput, ADirectoryNamedInAListIsNoFileToOpen) {
  TempDir dir;
  dir.makeDir("sub");
  Input input;
  input.name = "sub";
  input.hostPath = dir.file("sub");
  const nlohmann::json j = nlohmann::json::parse(listInput(input, MachineSettings{}).text);
  EXPECT_EQ("error", j["status"]);
  EXPECT_EQ("not a regular file", j["error"]);
}

// A file that is shorter than when it was opened (another program cut it) or whose comment
// no longer ends where it did ends the reading; listInput makes that the error record.
TEST(ListInput, AFileThatShrankOrChangedEndsItsReading) {
  TempDir dir;
  dir.write("t.gif",
            GifBuilder().header().comment(std::string(300, 'x')).image().trailer().bytes());
  std::optional<File> gif = File::openReadOnly(dir.file("t.gif"), NameForm::host);
  ASSERT_TRUE(gif);
  EXPECT_THROW(readListing(*gif, gif->sizeAtOpen() + 4096, "t.gif", true), RunEnd);
  const FileListing listing = readListing(*gif, gif->sizeAtOpen(), "t.gif", true);
  ASSERT_EQ(1u, listing.comments.size());
  dir.write("t.gif", GifBuilder().header().trailer().bytes());
  EXPECT_THROW(readCommentData(*gif, listing.comments[0]), RunEnd);
}

}  // namespace
}  // namespace gifscrib
