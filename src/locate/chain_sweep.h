// Deciding which 0x21 0xFE pairs start valid comments where the pair rule holds, by one pass
// over the file that follows the sub-blocks of every candidate at once.
//
// A candidate's sub-blocks form a chain: each size byte leads to the next one at most 256
// bytes further on, and whether the chain ends as a comment's does (and where, and whether
// its data is blank) depends only on where it stands and on the blank judgement so far.
// Chains that reach the same size byte with the same judgement go on as one, so at any
// offset at most 512 of them are alive (two for each of the 256 size bytes ahead). The
// sweep keeps those, each with the candidates that belong to it, and visits every size
// byte at most once, however the chains of hostile bytes nest or run into each other:
// time linear in the bytes swept and memory bounded whatever their length.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "locate/search_work.h"
#include "locate/validate.h"

namespace gifscrib {

struct SweptComment {
  std::int64_t start;  // the 0x21
  ValidComment comment;
};

class ChainSweep {
 public:
  enum class Goal {
    firstValid,  // the lowest valid candidate (behind it the blocks go on)
    inOrder,     // every valid candidate in file order, at most `most` of them
    lastValid,   // the highest valid candidate only
  };

  // Candidates are the pairs from offset `from` on, in a file of fileSize bytes.
  ChainSweep(std::int64_t fileSize, std::int64_t from, Goal goal, std::size_t most);
  ~ChainSweep();  // adds its work to searchWork()
  ChainSweep(const ChainSweep&) = delete;
  ChainSweep& operator=(const ChainSweep&) = delete;

  // The offset of the next byte the sweep wants.
  std::int64_t wanted() const { return bufferEnd_; }
  // Takes the file's bytes from offset first on (first <= wanted(); those below it are
  // passed over) and follows the chains as far as they allow.
  void feed(std::span<const std::uint8_t> bytes, std::int64_t first);

  // Whether the goal is reached: firstValid once the lowest valid candidate is known (or
  // there is none up to the end), the others at the end of the file or, inOrder, once
  // `most` comments were handed out.
  bool finished() const { return finished_; }
  // firstValid and lastValid: the comment, when finished and there is one.
  const std::optional<SweptComment>& answer() const { return best_; }
  // inOrder: the comments known so far in file order, each handed out once.
  std::vector<SweptComment> takeReady();

 private:
  struct Group;
  static constexpr int kRing = 512;  // slots for the size bytes ahead, by offset modulo 512

  std::uint8_t byteAt(std::int64_t offset) const {
    return buffer_[static_cast<std::size_t>(offset - bufferStart_)];
  }
  void run();
  bool registering() const;
  void findCandidate();
  void takeCandidate(std::int64_t candidate);
  void followSizeByte(std::int64_t at);
  std::int64_t nextSizeByte() const;
  void place(std::int64_t at, int blank, int group);
  int merge(int standing, int arriving);
  void resolve(int group, bool ok, std::int64_t terminator, int blank);
  void valid(std::int64_t start, std::int64_t terminator, int blank);
  int newGroup(std::int64_t candidate);
  void freeGroup(int group);
  void unlink(int group);
  std::int64_t firstZeroFrom(std::int64_t from);
  std::int64_t firstNonBlankFrom(std::int64_t from);
  void checkFinished();

  std::int64_t fileSize_;
  Goal goal_;
  std::size_t most_;
  bool finished_ = false;

  std::vector<std::uint8_t> buffer_;  // the file from bufferStart_ to bufferEnd_
  std::int64_t bufferStart_;
  std::int64_t bufferEnd_;

  std::int64_t candidatesFrom_;   // where the next pair is looked for
  std::int64_t candidate_ = -1;   // the next pair found, not yet taken up
  std::int64_t maskStart_ = -64;  // the pairs of the 64 positions from here (pairBits)
  std::uint64_t mask_ = 0;
  std::int64_t position_;  // the last size byte followed (or the start)
  int slots_[kRing][2];    // the group whose chain stands at a size byte, by blank
  std::uint64_t occupied_[kRing / 64] = {};
  int live_ = 0;  // slots in use

  std::vector<Group> groups_;
  std::vector<int> freeGroups_;
  std::vector<std::int64_t> scratch_;  // where two groups' candidates are merged
  int oldest_ = -1;                    // the live groups in the order of their first candidates
  int newest_ = -1;

  std::optional<SweptComment> best_;
  std::vector<SweptComment> ready_;  // inOrder: valid, sorted, not yet handed out
  std::size_t handedOut_ = 0;

  std::int64_t zeroAt_ = -1;  // the first 0x00 at or after the last look, or where it stopped
  bool zeroFound_ = false;
  std::int64_t nonBlankAt_ = -1;
  bool nonBlankFound_ = false;

  SearchWork work_;  // added to the totals when the sweep ends
};

}  // namespace gifscrib
