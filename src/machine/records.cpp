#include "machine/records.h"

#include <nlohmann/json.hpp>

namespace gifscrib {
namespace {

using Json = nlohmann::ordered_json;

// The writer's form of a value: one line, non-ASCII characters as they are, invalid
// UTF-8 (only in names and identifiers; comment data is checked first) as U+FFFD.
std::string dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json orNull(const std::optional<std::int64_t>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// A record is drained once it has grown past this.
constexpr std::size_t kRecordPiece = 64 * 1024;

Json commentJson(const ListedComment& c, std::int64_t n, bool withText, const CommentData& dataOf) {
  Json j;
  j["n"] = n;
  j["offset"] = c.offset;
  j["length"] = c.length;
  j["where"] = whereName(c.where);
  j["frame"] = c.where == CommentWhere::beforeFrame ? Json(c.frame) : Json(nullptr);
  j["blank"] = c.blank;
  if (withText) {
    std::string data = dataOf(c);
    if (isUtf8(data)) {
      j["text"] = std::move(data);
      j["base64"] = nullptr;
    } else {
      j["text"] = nullptr;
      j["base64"] = base64(data);
    }
  }
  return j;
}

Json extensionsJson(const FileListing& listing) {
  Json j;
  j["graphic_control"] = listing.graphicControls;
  j["plain_text"] = listing.plainTexts;
  j["application"] = listing.applicationIds;
  if (static_cast<std::int64_t>(listing.applicationIds.size()) < listing.applications) {
    j["application_count"] = listing.applications;  // more than the identifiers kept
  }
  return j;
}

Json warningsJson(const FileListing& listing) {
  Json list = Json::array();
  for (const ListingWarning& w : listing.warnings) {
    Json j;
    j["code"] = w.code;
    j["offset"] = w.offset;
    if (w.length >= 0) j["length"] = w.length;
    list.push_back(std::move(j));
  }
  return list;
}

// A CSV field: quoted when it holds a comma, a quote, a line end or a NUL byte, quotes
// doubled inside.
void appendCsvField(std::string_view field, std::string& out) {
  if (field.find_first_of(std::string_view(",\"\r\n\0", 5)) == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (const char ch : field) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
}

void appendCsvRow(std::initializer_list<std::string_view> fields, std::string& out) {
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) out.push_back(',');
    first = false;
    appendCsvField(field, out);
  }
  out.append("\r\n");
}

// A comment's data written out in pieces, each handed to put: as JSON string content
// (escaped, without quotes, cut only between characters) or as Base64 (cut at multiples of
// three bytes), so that a long comment's text is never held twice over.
constexpr std::size_t kDataPiece = 48 * 1024;

template <typename Put>
void putJsonText(std::string_view data, Put put) {
  for (std::size_t at = 0; at < data.size();) {
    std::size_t end = std::min(data.size(), at + kDataPiece);
    // Back to the start of a character.
    while (end < data.size() && (static_cast<unsigned char>(data[end]) & 0xC0) == 0x80) --end;
    const std::string piece = dumped(Json(std::string(data.substr(at, end - at))));
    put(std::string_view(piece).substr(1, piece.size() - 2));
    at = end;
  }
}

template <typename Put>
void putBase64(std::string_view data, Put put) {
  for (std::size_t at = 0; at < data.size(); at += kDataPiece)
    put(base64(data.substr(at, kDataPiece)));
}

// The comment's record with its data written piece by piece into out: the same keys in
// the same order as commentJson gives.
void appendLongComment(const ListedComment& c, std::int64_t n, const std::string& data,
                       std::string& out, const RecordDrain& drain) {
  std::string head = dumped(commentJson(c, n, false, {}));
  head.pop_back();  // the closing brace
  out.append(head);
  const auto put = [&](std::string_view piece) {
    out.append(piece);
    if (drain && out.size() >= kRecordPiece) drain(out);
  };
  if (isUtf8(data)) {
    out.append(",\"text\":\"");
    putJsonText(data, put);
    out.append("\",\"base64\":null}");
  } else {
    out.append(",\"text\":null,\"base64\":\"");
    putBase64(data, put);
    out.append("\"}");
  }
}

// The comments the walk hands over, or those the listing holds.
void eachComment(const FileListing& listing, const CommentWalk& comments,
                 const CommentVisit& visit) {
  if (comments) {
    comments(visit);
    return;
  }
  for (const ListedComment& c : listing.comments) visit(c);
}

void drainIfLong(std::string& out, const RecordDrain& drain) {
  if (drain && out.size() >= kRecordPiece) drain(out);
}

}  // namespace

std::string_view statusName(ListingStatus status) {
  switch (status) {
    case ListingStatus::ok: return "ok";
    case ListingStatus::damaged: return "damaged";
    case ListingStatus::notGif: return "not-gif";
    case ListingStatus::error: return "error";
  }
  return "error";
}

std::string_view whereName(CommentWhere where) {
  switch (where) {
    case CommentWhere::beforeFrame: return "before-frame";
    case CommentWhere::afterLastFrame: return "after-last-frame";
    case CommentWhere::afterTrailer: return "after-trailer";
    case CommentWhere::unstructured: return "unstructured";
  }
  return "unstructured";
}

void appendJsonRecord(const FileListing& listing, bool withText, const CommentData& dataOf,
                      std::string& out, const CommentWalk& comments, const RecordDrain& drain) {
  const bool gif = listing.status == ListingStatus::ok || listing.status == ListingStatus::damaged;
  Json head;
  head["schema"] = kRecordSchema;
  head["file"] = listing.file;
  if (!isUtf8(listing.file)) head["file_base64"] = base64(listing.file);
  head["size"] = listing.size >= 0 ? Json(listing.size) : Json(nullptr);
  head["status"] = statusName(listing.status);
  head["error"] = listing.status == ListingStatus::error ? Json(listing.error) : Json(nullptr);
  head["version"] = gif ? Json(listing.version) : Json(nullptr);
  head["width"] = gif ? orNull(listing.width) : Json(nullptr);
  head["height"] = gif ? orNull(listing.height) : Json(nullptr);
  head["frames"] = gif ? Json(listing.frames) : Json(nullptr);
  head["extensions"] = gif ? extensionsJson(listing) : Json(nullptr);
  head["warnings"] = warningsJson(listing);
  // The comments come last, one by one, so that no more than one comment's data is
  // held at a time besides those the listing kept.
  std::string text = dumped(head);
  text.pop_back();  // the closing brace
  out.append(text);
  out.append(",\"comments\":[");
  std::int64_t n = 0;
  eachComment(listing, comments, [&](const ListedComment& c) {
    if (n > 0) out.push_back(',');
    ++n;
    if (withText && c.length > static_cast<std::int64_t>(kDataPiece)) {
      appendLongComment(c, n, dataOf(c), out, drain);
    } else {
      out.append(dumped(commentJson(c, n, withText, dataOf)));
    }
    drainIfLong(out, drain);
  });
  out.append("]}\n");
}

std::string_view csvHeader() { return "file,status,n,offset,length,where,frame,encoding,text\r\n"; }

void appendCsvRows(const FileListing& listing, bool withText, const CommentData& dataOf,
                   std::string& out, const CommentWalk& comments, const RecordDrain& drain) {
  const std::string_view status = statusName(listing.status);
  if (listing.comments.empty() && !listing.commentsDropped) {
    // A file without comments or that could not be listed: its row says why in the text.
    const std::string_view why =
        listing.status == ListingStatus::error ? std::string_view(listing.error) : "";
    appendCsvRow({listing.file, status, "", "", "", "", "", "", why}, out);
    return;
  }
  std::int64_t n = 0;
  eachComment(listing, comments, [&](const ListedComment& c) {
    std::string encoding;
    std::string data;
    if (withText) {
      data = dataOf(c);
      encoding = isUtf8(data) ? "utf-8" : "base64";
    }
    const std::string frame =
        c.where == CommentWhere::beforeFrame ? std::to_string(c.frame) : std::string();
    const std::string number = std::to_string(++n);
    const std::string offset = std::to_string(c.offset);
    const std::string length = std::to_string(c.length);
    if (data.size() <= kDataPiece) {
      appendCsvRow({listing.file, status, number, offset, length, whereName(c.where), frame,
                    encoding, encoding == "base64" ? base64(data) : data},
                   out);
    } else {
      // A long text as the last field, quoted and written piece by piece.
      std::string row;
      appendCsvRow(
          {listing.file, status, number, offset, length, whereName(c.where), frame, encoding, ""},
          row);
      row.resize(row.size() - 2);  // the line end
      out.append(row);
      out.push_back('"');
      const auto put = [&](std::string_view piece) {
        for (const char ch : piece) {
          if (ch == '"') out.push_back('"');
          out.push_back(ch);
        }
        drainIfLong(out, drain);
      };
      if (encoding == "base64") {
        putBase64(data, put);
      } else {
        for (std::size_t at = 0; at < data.size(); at += kDataPiece) {
          put(std::string_view(data).substr(at, kDataPiece));
        }
      }
      out.append("\"\r\n");
    }
    drainIfLong(out, drain);
  });
}

bool isUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int more;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      if (b == 0xE0) low = 0xA0;   // no overlong form
      if (b == 0xED) high = 0x9F;  // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    if (end - p <= more) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += 1 + more;
  }
  return true;
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto at = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out.push_back(kDigits[v >> 18]);
    out.push_back(kDigits[(v >> 12) & 63]);
    out.push_back(kDigits[(v >> 6) & 63]);
    out.push_back(kDigits[v & 63]);
  }
  if (i < bytes.size()) {
    std::uint32_t v = at(i) << 16;
    if (i + 1 < bytes.size()) v |= at(i + 1) << 8;
    out.push_back(kDigits[v >> 18]);
    out.push_back(kDigits[(v >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

}  // namespace gifscrib
