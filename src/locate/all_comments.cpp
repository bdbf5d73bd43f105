/*
 * Numbers a GIF file's comments and words the result for the console. The entry points that take a
 * Run write the header and empty the table, then hand over to one shared search that appends each
 * spot found; the variant without a Run leaves clearing to its caller. The report functions write
 * over that header line, so they come after a search.
 */
#include "locate/all_comments.h"

#include <optional>

#include "locate/chunk_reader.h"
#include "locate/comment_finder.h"
#include "locate/search_screen.h"
#include "platform/file_names.h"
#include "screen/console_text.h"

namespace gifscrib {
namespace {

constexpr std::uint8_t kTableFull = 10;  // the tenth comment stands for "more than nine"

}  // namespace

void findAllComments(Run& run) {
  writeSearchHeader(run, "all comments");
  // The search counts on from commentsFound, so entries left from an earlier file would shift the
  // numbering.
  run.commentTable = {};
  searchAllComments(run);
}

void findAllCommentsWith(Run& run, ChunkReader& reader) {
  writeSearchHeader(run, "all comments");
  run.commentTable = {};
  searchAllCommentsWith(run, reader);
}

void searchAllComments(Run& run) {
  File& gif = *run.gifFile;
  ChunkReader reader(gif, gif.size());
  searchAllCommentsWith(run, reader);
}

void searchAllCommentsWith(Run& run, ChunkReader& reader) {
  CommentTable& table = run.commentTable;
  // The count is raised before it is used as index, so the first comment lands in spots[1] and the
  // tenth in spots[10]; spots[0] stays unwritten here.
  searchComments(run, reader, kTableFull,
                 [&table](const CommentSpot& spot) { table.spots[++table.commentsFound] = spot; });
}

bool searchAllCommentsInto(ChunkReader& reader, CommentTable& table, ChunkSteps& steps) {
  return searchComments(
      reader, kTableFull,
      [&table](const CommentSpot& spot) { table.spots[++table.commentsFound] = spot; }, steps);
}

void reportNoComments(Run& run) {
  Console& con = run.console;
  returnToHeaderLine(run);
  writeText(con, run.settings.gifName);
  con.writeLine(" does not contain any comments.");
  con.clearToEndOfRow();
}

void reportCommentCount(Run& run) {
  Console& con = run.console;
  const int found = run.commentTable.commentsFound;
  const bool scanMode = run.settings.scanAll != 0;
  returnToHeaderLine(run);
  writeText(con, run.settings.gifName);
  if (scanMode) {
    // Padded to eight columns: a UTF-8 name by the columns its characters take.
    const std::string_view leaf = lastComponent(run.settings.gifName, run.settings.gifNameForm);
    // The last four characters are left out of the measure: "cat.gif" counts 3 columns and gets 5
    // spaces.
    const int columns = textColumns(con, leaf.substr(0, leaf.size() >= 4 ? leaf.size() - 4 : 0));
    if (columns < 8) con.write(std::string(static_cast<std::size_t>(8 - columns), ' '));
  }
  con.write(" contains");
  if (found == 1) {
    con.write(scanMode ? " 1 comment only." : " one comment only.");
  } else if (found == 0) {
    con.write(" no comments.");
  } else if (found >= kTableFull) {
    con.write(" more than nine comments.");
  } else {
    // One digit is enough, as only 2 to 9 get here.
    const char digit[] = {' ', static_cast<char>('0' + found), '\0'};
    con.write(digit);
    con.write(" comments.");
  }
  if (!scanMode) {
    con.lineEnd();
    con.clearToEndOfRow();
  }
}

// "holidays2024.gif" gives "holidays"; a file part of four characters or fewer gives an empty
// string.
std::string gifBaseName(std::string_view gifName, NameForm form) {
  std::string_view part = lastComponent(gifName, form);
  part = part.substr(0, part.size() >= 4 ? part.size() - 4 : 0);
  return std::string(part.substr(0, 8));
}

}  // namespace gifscrib
