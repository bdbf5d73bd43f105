#include "locate/validate.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/run_end.h"
#include "gif/format.h"

namespace gifscrib {
namespace {

// Where a validation reads: the block of the search's reader when it holds the bytes,
// else the memo's window when there is one, else the file itself.
class Source {
 public:
  Source(File& gif, ChunkReader* reader, ValidationMemo* memo)
      : gif_(gif), reader_(reader), memo_(memo) {}
  File& file() { return gif_; }
  std::size_t read(std::int64_t offset, std::span<std::uint8_t> into) {
    if (reader_ != nullptr && reader_->holds(offset, static_cast<std::int64_t>(into.size()))) {
      return reader_->readAt(offset, into);
    }
    return memo_ != nullptr ? memo_->read(gif_, offset, into) : gif_.readAt(offset, into);
  }

 private:
  File& gif_;
  ChunkReader* reader_;
  ValidationMemo* memo_;
};

// Marks every size byte of the chain from first up to and including stop. The sizes are
// read again rather than kept, so a chain of any length needs no memory beyond the marks.
void markChain(Source& source, std::int64_t first, std::int64_t stop, ValidationMemo& memo) {
  for (std::int64_t p = first; p <= stop;) {
    memo.markInvalid(p);
    std::uint8_t size = 0;
    if (source.read(p, std::span(&size, 1)) != 1) break;
    p += 1 + size;
  }
}

std::optional<ValidComment> validateFrom(Source& source, std::int64_t fileSize,
                                         std::int64_t candidate, ValidationMemo* memo);

}  // namespace

bool ValidationMemo::knownInvalid(std::int64_t offset) const {
  const auto page = pages_.find(offset >> kPageShift);
  if (page == pages_.end()) return false;
  const std::size_t bit = static_cast<std::size_t>(offset & ((1 << kPageShift) - 1));
  return (page->second[bit / 64] >> (bit % 64)) & 1;
}

void ValidationMemo::markInvalid(std::int64_t offset) {
  auto page = pages_.find(offset >> kPageShift);
  if (page == pages_.end()) {
    if (pages_.size() >= kMostPages) pages_.clear();
    page = pages_.emplace(offset >> kPageShift, std::vector<std::uint64_t>((1 << kPageShift) / 64))
               .first;
  }
  const std::size_t bit = static_cast<std::size_t>(offset & ((1 << kPageShift) - 1));
  page->second[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

std::size_t ValidationMemo::read(File& gif, std::int64_t offset, std::span<std::uint8_t> into) {
  const std::int64_t end = offset + static_cast<std::int64_t>(into.size());
  if (offset < windowStart_ || end > windowStart_ + static_cast<std::int64_t>(window_.size())) {
    window_.resize(std::max(kWindow, into.size()));
    window_.resize(gif.readAt(offset, window_));
    windowStart_ = offset;
  }
  const std::size_t n =
      std::min(into.size(), window_.size() - static_cast<std::size_t>(offset - windowStart_));
  if (n > 0) std::memcpy(into.data(), window_.data() + (offset - windowStart_), n);
  return n;
}

std::optional<ValidComment> validateComment(File& gif, std::int64_t fileSize,
                                            std::int64_t candidate, ValidationMemo* memo) {
  Source source(gif, nullptr, memo);
  return validateFrom(source, fileSize, candidate, memo);
}

std::optional<ValidComment> validateComment(ChunkReader& reader, std::int64_t candidate,
                                            ValidationMemo* memo) {
  Source source(reader.file(), &reader, memo);
  return validateFrom(source, reader.fileSize(), candidate, memo);
}

std::optional<ValidComment> readComment(ChunkReader& reader, std::int64_t start,
                                        ValidationMemo* memo) {
  Source source(reader.file(), &reader, memo);
  const std::int64_t fileSize = reader.fileSize();
  std::array<std::uint8_t, kMaxSubBlockSize + 1> block;
  std::int64_t p = start + 2;  // the size byte of the current sub-block
  if (p >= fileSize) return std::nullopt;
  if (source.read(p, std::span(block.data(), 1)) != 1) return std::nullopt;
  if (block[0] == 0) {
    if (p + 1 >= fileSize || source.read(p + 1, std::span(block.data(), 1)) != 1 ||
        block[0] != kBlockTerminator) {
      return std::nullopt;
    }
    return ValidComment{p + 1, 1};
  }
  bool blank = true;
  std::uint8_t size = block[0];
  for (;;) {
    // The data together with the size byte that follows it.
    const std::int64_t q = p + 1;
    const auto n = static_cast<std::size_t>(size) + 1;
    if (q + size >= fileSize || source.read(q, std::span(block.data(), n)) != n) {
      return std::nullopt;
    }
    for (std::size_t k = 0; blank && k < size; ++k) blank = inBlankSet(block[k]);
    p = q + size;
    size = block[size];
    if (size == 0) return ValidComment{p, static_cast<std::uint8_t>(blank ? 1 : 0)};
  }
}

namespace {

std::optional<ValidComment> validateFrom(Source& source, std::int64_t fileSize,
                                         std::int64_t candidate, ValidationMemo* memo) {
  const std::int64_t last = fileSize - 1;
  if (candidate + 2 > last) return std::nullopt;
  // The size byte, and the byte after it for the empty form.
  std::array<std::uint8_t, 2> head{};
  if (source.read(candidate + 2, head) == 0) {
    runtimeError(kDiskReadError, "read " + source.file().hostPath(),
                 "the file ended before its size");
  }
  std::uint8_t size = head[0];
  std::int64_t terminator;
  std::int64_t nonBlank = 0;
  if (size == 0) {
    // The program's own empty form: a zero size byte, then the terminator.
    if (candidate + 3 > last || head[1] != 0x00) return std::nullopt;
    terminator = candidate + 3;
  } else {
    const std::int64_t first = candidate + 2;
    std::int64_t p = first;  // the size byte of the current sub-block
    const auto invalid = [&]() -> std::optional<ValidComment> {
      if (memo != nullptr) markChain(source, first, p, *memo);
      return std::nullopt;
    };
    // This walk does not use the sub-block cursor: it runs for every candidate of a search,
    // mostly on bytes that are no comment at all, so it reads through the search's block,
    // tests every bound against the file size before it reads, and gives up at the first
    // sign of a false start. Each sub-block is read together with the size byte after it.
    std::array<std::uint8_t, 256> block;
    while (true) {
      if (memo != nullptr && memo->knownInvalid(p)) return invalid();
      const std::int64_t q = p + 1;  // just after the size byte
      if (q + size > last) return invalid();
      const std::size_t n = static_cast<std::size_t>(size) + 1;
      if (source.read(q, std::span(block.data(), n)) != n) return invalid();
      for (std::size_t k = 0; k < size; ++k) {
        if (!inBlankSet(block[k])) ++nonBlank;
        if (block[k] == 0x00 && k + 1 < size) return invalid();
      }
      const std::uint8_t next = block[size];
      if (next == 0) {
        terminator = q + size;
        break;
      }
      p = q + size;
      size = next;
    }
    if (terminator + 1 > last) return invalid();
  }
  if (terminator + 1 > last) return std::nullopt;
  return ValidComment{terminator, static_cast<std::uint8_t>(nonBlank == 0 ? 1 : 0)};
}

}  // namespace

}  // namespace gifscrib
