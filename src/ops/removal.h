// Removing a comment: truncation when only the trailer follows the last comment, erasure
// with spaces otherwise, each after a confirmation that previews the comment's beginning
// (none for /rx).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ops/change_guard.h"
#include "run/comment_spot.h"
#include "run/run.h"
#include "screen/console.h"

namespace gifscrib {

enum class RemovalWay { truncate, erase };

// The removal requested by /r, /rx or /r[n]: the last comment first, then comment n.
// Returns normally also when the user declines.
void removeComments(Run& run);
// /r and /rx on run.lastComment.
void removeLastComment(Run& run);
// /r[n] on entry n of run.commentTable; when n is the last comment it only announces
// that and sets removeLast, so the driver's repeated last-comment pass removes it.
void removeNumberedComment(Run& run);

// The header, the preview and the question, then one key: true for y or Y. Any other
// key writes "Abort chosen." and sets run.removalAborted.
bool confirmRemoval(Run& run, const CommentSpot& target, RemovalWay way);

// The first data bytes of a comment across its sub-blocks, at most limit of them (fewer
// when the comment is shorter).
std::vector<std::uint8_t> commentDataStart(File& gif, const CommentSpot& target, std::size_t limit);
// Whether the comment's data, taken whole across its sub-blocks, is UTF-8 text with at
// least one character of more than one byte.
bool isUnicodeComment(File& gif, std::int64_t startOffset);

enum class PreviewText { cp437, utf8 };

// Writes the beginning of a comment as the confirmation shows it: at most 255 of its
// bytes and 10 lines. data holds the comment's first bytes, one more than can be shown
// when the comment is longer; whole: data is all of the comment. UTF-8 text is shown
// as its characters, and its limit counts the columns they take.
void showCommentPreview(Console& console, std::span<const std::uint8_t> data,
                        PreviewText text = PreviewText::cp437, bool whole = true);

// Writes the trailer over the last comment's introducer and cuts the file behind it, then
// writes doneLine: a change of its own.
void truncateAtComment(Run& run, const std::string& doneLine);
// Overwrites every data byte of the comment with a space, as part of change; sizes and
// terminator stay.
void eraseComment(Run& run, const CommentSpot& target, ChangeGuard& guard);

}  // namespace gifscrib
