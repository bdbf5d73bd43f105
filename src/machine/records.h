// A file's listing written out: one JSON Lines record (one JSON object on one line), or
// CSV rows (RFC 4180, one row per comment, one for a file without comments), and the
// small encodings both use.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "machine/file_listing.h"

namespace gifscrib {

inline constexpr int kRecordSchema = 1;

// The data of a comment of the listing, kept or read again (which may end the run).
using CommentData = std::function<std::string(const ListedComment&)>;

// The comments of a listing handed one after another, in file order, to a visitor.
using CommentVisit = std::function<void(const ListedComment&)>;
using CommentWalk = std::function<void(const CommentVisit&)>;
// Takes what a record has written so far out of `out` (a long record is not held whole).
using RecordDrain = std::function<void(std::string& out)>;

// Appends the listing's JSON Lines record, its line end included, with the comments
// `comments` hands over (those the listing holds when none is given); drain is called
// whenever out has grown past a piece. Without text the comments' data is left out
// (positions only) and dataOf is not called.
void appendJsonRecord(const FileListing& listing, bool withText, const CommentData& dataOf,
                      std::string& out, const CommentWalk& comments = {},
                      const RecordDrain& drain = {});

// The CSV header row, its line end included.
std::string_view csvHeader();
// Appends the listing's CSV rows, as appendJsonRecord its record.
void appendCsvRows(const FileListing& listing, bool withText, const CommentData& dataOf,
                   std::string& out, const CommentWalk& comments = {},
                   const RecordDrain& drain = {});

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF).
bool isUtf8(std::string_view bytes);
// The bytes in standard Base64 with padding.
std::string base64(std::string_view bytes);

std::string_view statusName(ListingStatus status);
std::string_view whereName(CommentWhere where);

}  // namespace gifscrib
