#include "locate/chain_sweep.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "gif/format.h"
#include "locate/pair_scan.h"

namespace gifscrib {
namespace {

constexpr std::int64_t kNever = INT64_MAX;
// A size byte is followed once the bytes it covers and the next size byte are at hand: at
// most 255 data bytes, so this many bytes ahead of it.
constexpr std::int64_t kReach = 257;

}  // namespace

// The candidates whose chains stand at one slot with one blank judgement. firstValid keeps
// only the lowest of them (a higher one is never the first), lastValid only the highest,
// inOrder the lowest `most` (more are never handed out).
struct ChainSweep::Group {
  std::vector<std::int64_t> members;  // in file order
  int older = -1;                     // the live groups by their first member
  int newer = -1;
};

ChainSweep::ChainSweep(std::int64_t fileSize, std::int64_t from, Goal goal, std::size_t most)
    : fileSize_(fileSize),
      goal_(goal),
      most_(most),
      bufferStart_(from),
      bufferEnd_(from),
      candidatesFrom_(from),
      position_(from) {
  for (auto& slot : slots_) slot[0] = slot[1] = -1;
  if (goal_ == Goal::inOrder && most_ == 0) finished_ = true;
}

ChainSweep::~ChainSweep() { addSearchWork(work_); }

bool ChainSweep::registering() const {
  // Behind a valid candidate no later one can be the first.
  return !(goal_ == Goal::firstValid && best_);
}

void ChainSweep::feed(std::span<const std::uint8_t> bytes, std::int64_t first) {
  if (first > bufferEnd_) return;  // not the bytes the sweep wants
  const auto skip = static_cast<std::size_t>(bufferEnd_ - first);
  if (skip >= bytes.size() && bufferEnd_ < fileSize_) return;
  // The bytes still needed: from the last size byte followed (while chains are alive)
  // and from the next pair.
  std::int64_t keepFrom = live_ > 0 ? position_ : bufferEnd_;
  if (registering()) {
    keepFrom = std::min(keepFrom, candidate_ >= 0 ? candidate_ : candidatesFrom_);
  }
  keepFrom = std::clamp(keepFrom, bufferStart_, bufferEnd_);
  buffer_.erase(buffer_.begin(),
                buffer_.begin() + static_cast<std::ptrdiff_t>(keepFrom - bufferStart_));
  bufferStart_ = keepFrom;
  if (skip < bytes.size()) {
    const std::span<const std::uint8_t> fresh = bytes.subspan(skip);
    buffer_.insert(buffer_.end(), fresh.begin(), fresh.end());
    bufferEnd_ += static_cast<std::int64_t>(fresh.size());
    work_.bytesSwept += static_cast<std::int64_t>(fresh.size());
  }
  run();
}

void ChainSweep::run() {
  const bool atEnd = bufferEnd_ >= fileSize_;
  const std::int64_t safeEnd = atEnd ? kNever : bufferEnd_ - kReach;
  while (!finished_) {
    if (registering() && candidate_ < 0) findCandidate();
    const std::int64_t sizeByte = live_ > 0 ? nextSizeByte() : kNever;
    const std::int64_t pairKey = registering() && candidate_ >= 0 ? candidate_ + 2 : kNever;
    if (pairKey <= sizeByte) {
      if (pairKey == kNever) {
        // Nothing left to follow: at the end of the file every chain has ended.
        if (atEnd) {
          if (goal_ != Goal::inOrder || ready_.empty()) finished_ = true;
        }
        break;
      }
      if (pairKey >= safeEnd) break;
      const std::int64_t c = candidate_;
      candidate_ = -1;
      candidatesFrom_ = c + 2;
      takeCandidate(c);
    } else {
      if (sizeByte >= safeEnd) break;
      followSizeByte(sizeByte);
    }
    if (goal_ == Goal::firstValid) checkFinished();
  }
}

void ChainSweep::checkFinished() {
  if (best_ &&
      (oldest_ < 0 || groups_[static_cast<std::size_t>(oldest_)].members.front() > best_->start)) {
    finished_ = true;
  }
}

void ChainSweep::findCandidate() {
  // Pairs are found 64 positions at a time: hostile stretches hold one every few bytes.
  while (candidatesFrom_ + 1 < bufferEnd_) {
    if (candidatesFrom_ + 64 < bufferEnd_) {
      if (candidatesFrom_ < maskStart_ || candidatesFrom_ >= maskStart_ + 64) {
        maskStart_ = candidatesFrom_;
        mask_ = pairBits(buffer_.data() + (maskStart_ - bufferStart_));
      }
      const std::uint64_t bits = mask_ >> (candidatesFrom_ - maskStart_);
      if (bits != 0) {
        candidate_ = candidatesFrom_ + std::countr_zero(bits);
        return;
      }
      candidatesFrom_ = maskStart_ + 64;
      continue;
    }
    for (std::int64_t p = candidatesFrom_; p + 1 < bufferEnd_; ++p) {
      if (byteAt(p) == kExtensionIntroducer && byteAt(p + 1) == kCommentLabel) {
        candidate_ = p;
        return;
      }
    }
    candidatesFrom_ = bufferEnd_ - 1;  // its 0xFE may follow
  }
}

void ChainSweep::takeCandidate(std::int64_t candidate) {
  ++work_.candidates;
  // Every chain stands at or above the candidate's first size byte (it is taken up before
  // any size byte above it is followed), so the ring counts from here.
  position_ = std::max(position_, candidate + 1);
  const std::int64_t last = fileSize_ - 1;
  const std::int64_t first = candidate + 2;  // the first size byte
  if (first > last) return;
  if (byteAt(first) == 0) {
    // Only the empty form 0x21 0xFE 0x00 0x00, with a byte behind it.
    if (first + 2 <= last && byteAt(first + 1) == 0) valid(candidate, first + 1, 1);
    return;
  }
  place(first, 1, newGroup(candidate));
}

std::int64_t ChainSweep::nextSizeByte() const {
  // Every chain stands within 256 bytes above the last size byte followed: the first slot
  // in use from there on, going round the ring, is the next.
  const int from = static_cast<int>((position_ + 1) & (kRing - 1));
  for (int k = 0; k <= kRing / 64; ++k) {
    const int word = (from / 64 + k) % (kRing / 64);
    std::uint64_t bits = occupied_[word];
    if (k == 0) bits &= ~std::uint64_t{0} << (from % 64);
    if (k == kRing / 64) bits &= (std::uint64_t{1} << (from % 64)) - 1;
    if (bits == 0) continue;
    const int slot = word * 64 + std::countr_zero(bits);
    return position_ + 1 + ((slot - from) & (kRing - 1));
  }
  return kNever;
}

void ChainSweep::followSizeByte(std::int64_t at) {
  ++work_.sizeBytes;
  position_ = at;
  const auto slot = static_cast<std::size_t>(at & (kRing - 1));
  const int blankGroup = slots_[slot][1];
  const int otherGroup = slots_[slot][0];
  slots_[slot][0] = slots_[slot][1] = -1;
  occupied_[slot / 64] &= ~(std::uint64_t{1} << (slot % 64));
  live_ -= (blankGroup >= 0 ? 1 : 0) + (otherGroup >= 0 ? 1 : 0);

  const std::int64_t last = fileSize_ - 1;
  const std::uint8_t size = byteAt(at);
  if (size == 0) {
    // The block terminator: a comment when a byte follows it.
    const bool ok = at + 1 <= last;
    resolve(blankGroup, ok, at, 1);
    resolve(otherGroup, ok, at, 0);
    return;
  }
  const std::int64_t next = at + 1 + size;
  // Past the end, or a 0x00 inside the data (one as its last byte is accepted).
  if (next > last || firstZeroFrom(at + 1) < at + size) {
    resolve(blankGroup, false, 0, 0);
    resolve(otherGroup, false, 0, 0);
    return;
  }
  const bool blankData = firstNonBlankFrom(at + 1) > at + size;
  if (blankGroup >= 0) place(next, blankData ? 1 : 0, blankGroup);
  if (otherGroup >= 0) place(next, 0, otherGroup);
}

void ChainSweep::place(std::int64_t at, int blank, int group) {
  const auto slot = static_cast<std::size_t>(at & (kRing - 1));
  int& here = slots_[slot][blank];
  if (here >= 0) {
    here = merge(here, group);
    return;
  }
  here = group;
  ++live_;
  occupied_[slot / 64] |= std::uint64_t{1} << (slot % 64);
}

int ChainSweep::merge(int standing, int arriving) {
  int keep = standing;
  int other = arriving;
  if (keep == other) return keep;
  Group* a = &groups_[static_cast<std::size_t>(keep)];
  Group* b = &groups_[static_cast<std::size_t>(other)];
  if (b->members.front() < a->members.front()) {
    std::swap(keep, other);
    std::swap(a, b);
  }
  // The group with the lower first member keeps its place among the live ones.
  switch (goal_) {
    case Goal::firstValid: break;
    case Goal::lastValid:
      a->members.front() = std::max(a->members.front(), b->members.front());
      break;
    case Goal::inOrder: {
      std::vector<std::int64_t>& kept = a->members;
      const std::vector<std::int64_t>& more = b->members;
      if (more.front() > kept.back()) {
        // The usual case: a newer candidate's chain runs into an older one.
        const std::size_t n = std::min(more.size(), most_ - std::min(most_, kept.size()));
        kept.insert(kept.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(n));
      } else {
        scratch_.resize(kept.size() + more.size());
        std::merge(kept.begin(), kept.end(), more.begin(), more.end(), scratch_.begin());
        if (scratch_.size() > most_) scratch_.resize(most_);
        kept.swap(scratch_);
      }
      break;
    }
  }
  unlink(other);
  freeGroup(other);
  return keep;
}

void ChainSweep::resolve(int group, bool ok, std::int64_t terminator, int blank) {
  if (group < 0) return;
  if (ok) {
    for (const std::int64_t start : groups_[static_cast<std::size_t>(group)].members) {
      valid(start, terminator, blank);
    }
  }
  unlink(group);
  freeGroup(group);
}

void ChainSweep::valid(std::int64_t start, std::int64_t terminator, int blank) {
  const SweptComment found{start, ValidComment{terminator, static_cast<std::uint8_t>(blank)}};
  switch (goal_) {
    case Goal::firstValid:
      if (!best_ || start < best_->start) best_ = found;
      break;
    case Goal::lastValid:
      if (!best_ || start > best_->start) best_ = found;
      break;
    case Goal::inOrder: {
      const std::size_t room = most_ - handedOut_;
      if (ready_.size() >= room && start > ready_.back().start) break;
      const auto at =
          std::upper_bound(ready_.begin(), ready_.end(), start,
                           [](std::int64_t s, const SweptComment& c) { return s < c.start; });
      ready_.insert(at, found);
      if (ready_.size() > room) ready_.pop_back();
      break;
    }
  }
}

std::vector<SweptComment> ChainSweep::takeReady() {
  std::size_t n = 0;
  const std::int64_t pending =
      oldest_ < 0 ? kNever : groups_[static_cast<std::size_t>(oldest_)].members.front();
  while (n < ready_.size() && handedOut_ + n < most_ && ready_[n].start < pending) ++n;
  std::vector<SweptComment> out(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(n));
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(n));
  handedOut_ += n;
  if (handedOut_ >= most_) finished_ = true;
  if (bufferEnd_ >= fileSize_ && ready_.empty() && live_ == 0 && candidate_ < 0 &&
      candidatesFrom_ + 1 >= bufferEnd_) {
    finished_ = true;
  }
  return out;
}

int ChainSweep::newGroup(std::int64_t candidate) {
  int g;
  if (!freeGroups_.empty()) {
    g = freeGroups_.back();
    freeGroups_.pop_back();
  } else {
    g = static_cast<int>(groups_.size());
    groups_.emplace_back();
  }
  Group& group = groups_[static_cast<std::size_t>(g)];
  group.members.assign(1, candidate);
  group.older = newest_;
  group.newer = -1;
  if (newest_ >= 0) groups_[static_cast<std::size_t>(newest_)].newer = g;
  newest_ = g;
  if (oldest_ < 0) oldest_ = g;
  return g;
}

void ChainSweep::unlink(int g) {
  Group& group = groups_[static_cast<std::size_t>(g)];
  if (group.older >= 0) {
    groups_[static_cast<std::size_t>(group.older)].newer = group.newer;
  } else {
    oldest_ = group.newer;
  }
  if (group.newer >= 0) {
    groups_[static_cast<std::size_t>(group.newer)].older = group.older;
  } else {
    newest_ = group.older;
  }
  group.older = group.newer = -1;
}

void ChainSweep::freeGroup(int g) {
  groups_[static_cast<std::size_t>(g)].members.clear();
  freeGroups_.push_back(g);
}

// The size bytes are followed in file order, so the offsets asked about only grow: each
// byte is looked at once by each of these two searches, wherever the chains lead.
std::int64_t ChainSweep::firstZeroFrom(std::int64_t from) {
  if (zeroFound_ && zeroAt_ >= from) return zeroAt_;
  const std::int64_t at = !zeroFound_ && zeroAt_ > from ? zeroAt_ : from;
  const std::uint8_t* base = buffer_.data() + (at - bufferStart_);
  const void* p = std::memchr(base, 0x00, static_cast<std::size_t>(bufferEnd_ - at));
  zeroFound_ = p != nullptr;
  zeroAt_ = zeroFound_ ? at + (static_cast<const std::uint8_t*>(p) - base) : bufferEnd_;
  return zeroAt_;
}

std::int64_t ChainSweep::firstNonBlankFrom(std::int64_t from) {
  if (nonBlankFound_ && nonBlankAt_ >= from) return nonBlankAt_;
  std::int64_t at = !nonBlankFound_ && nonBlankAt_ > from ? nonBlankAt_ : from;
  while (at < bufferEnd_ && inBlankSet(byteAt(at))) ++at;
  nonBlankFound_ = at < bufferEnd_;
  nonBlankAt_ = at;
  return nonBlankAt_;
}

}  // namespace gifscrib
