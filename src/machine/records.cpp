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

Json commentJson(const FileListing& listing, std::size_t index, bool withText,
                 const CommentData& dataOf) {
  const ListedComment& c = listing.comments[index];
  Json j;
  j["n"] = index + 1;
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
                      std::string& out) {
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
  for (std::size_t i = 0; i < listing.comments.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(dumped(commentJson(listing, i, withText, dataOf)));
  }
  out.append("]}\n");
}

std::string_view csvHeader() { return "file,status,n,offset,length,where,frame,encoding,text\r\n"; }

void appendCsvRows(const FileListing& listing, bool withText, const CommentData& dataOf,
                   std::string& out) {
  const std::string_view status = statusName(listing.status);
  if (listing.comments.empty()) {
    // A file without comments or that could not be listed: its row says why in the text.
    const std::string_view why =
        listing.status == ListingStatus::error ? std::string_view(listing.error) : "";
    appendCsvRow({listing.file, status, "", "", "", "", "", "", why}, out);
    return;
  }
  for (std::size_t i = 0; i < listing.comments.size(); ++i) {
    const ListedComment& c = listing.comments[i];
    std::string encoding;
    std::string text;
    if (withText) {
      text = dataOf(c);
      if (isUtf8(text)) {
        encoding = "utf-8";
      } else {
        encoding = "base64";
        text = base64(text);
      }
    }
    const std::string frame =
        c.where == CommentWhere::beforeFrame ? std::to_string(c.frame) : std::string();
    appendCsvRow({listing.file, status, std::to_string(i + 1), std::to_string(c.offset),
                  std::to_string(c.length), whereName(c.where), frame, encoding, text},
                 out);
  }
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
