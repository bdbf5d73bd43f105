// Reading one file for its record: its signature and logical screen, the outline of its
// blocks, and every comment the searches find in it (numbered as the searches number
// them), with where each stands. The comments' data is kept when it is small and read
// again for output otherwise.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace gifscrib {

enum class ListingStatus { ok, damaged, notGif, error };

enum class CommentWhere { beforeFrame, afterLastFrame, afterTrailer, unstructured };

struct ListedComment {
  std::int64_t offset = 0;     // of its 0x21
  std::int64_t endOffset = 0;  // of its block terminator
  std::int64_t length = 0;     // bytes of data
  CommentWhere where = CommentWhere::unstructured;
  std::int64_t frame = 0;  // before-frame: the frame it precedes, from 1
  bool blank = false;
  std::optional<std::string> data;  // kept when small
};

struct ListingWarning {
  std::string_view code;  // "trailing-data", "cut-short", "stray-byte", "no-trailer"
  std::int64_t offset = 0;
  std::int64_t length = -1;  // trailing-data only
};

struct FileListing {
  std::string file;  // as given or as found
  std::int64_t size = -1;
  ListingStatus status = ListingStatus::ok;
  std::string error;
  std::string version;  // "87a", "89a"; empty when not a GIF file
  std::optional<std::int64_t> width, height;
  std::int64_t frames = 0;
  std::int64_t graphicControls = 0, plainTexts = 0, applications = 0;
  std::vector<std::string> applicationIds;
  std::vector<ListingWarning> warnings;
  // The comments in file order, while there are at most kMostHeldComments of them; with
  // more, none is held (commentsDropped) and forEachComment finds them again.
  std::vector<ListedComment> comments;
  std::int64_t commentCount = 0;
  bool commentsDropped = false;
  // Where the blocks end: the trailer, the stray byte, the block cut short, or the end of
  // the file (not written in the record).
  std::int64_t blocksEnd = -1;
};

inline constexpr std::size_t kMostHeldComments = 4096;

// Reads the first size bytes of the open file for its listing (named `name` in the
// record); whether the comments' data is wanted at all. Read failures (the file shrinks or cannot
// be read) end the run as File's reads do: the caller makes them an error record.
FileListing readListing(File& gif, std::int64_t size, std::string name, bool wantData);

// Hands every comment of the listing of gif to visit in file order: those it holds, or,
// when it held too many, each as the file is searched again (with its data not kept).
// Read failures end the run.
void forEachComment(File& gif, const FileListing& listing,
                    const std::function<void(const ListedComment&)>& visit);

// The data of a comment the listing did not keep, read from the file again. A comment
// that no longer ends where it did ends the run as a read failure.
std::string readCommentData(File& gif, const ListedComment& comment);

// The record of a file that could not be listed.
FileListing errorListing(std::string name, std::int64_t size, std::string error);

}  // namespace gifscrib
