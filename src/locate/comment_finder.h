// The comments of the GIF file in file order: the one list that both searches take their
// comments from. A comment extension where the file's blocks put one is a comment,
// whatever its data holds; a 0x21 0xFE inside an image's data or another block's
// sub-blocks never is. Where the blocks cannot be followed (from a byte that starts no
// block, from a block cut short by the end of the file, and after the trailer) every
// 0x21 0xFE pair whose sub-blocks end as a comment's do is a comment; right behind such a
// comment the walk takes up the blocks again, unless a block was cut short (the rest of
// the file is that block's).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "gif/block_walk.h"
#include "locate/chain_sweep.h"
#include "locate/chunk_reader.h"
#include "locate/search_steps.h"
#include "locate/validate.h"
#include "run/comment_spot.h"
#include "run/run.h"

namespace gifscrib {

// What a search wants of the list: every comment in file order, or only its last one (then
// the comments handed out are some of the list, in file order, ending with its last).
enum class CommentsWanted { inOrder, lastOnly };

class CommentFinder {
 public:
  explicit CommentFinder(ChunkReader& reader, CommentsWanted wanted = CommentsWanted::inOrder);

  // The comments whose 0x21 lies in the chunk first .. last, at most `most` of them, in
  // file order. The chunks must be asked for one after another from offset 6 up; after a
  // call that stopped at `most`, none more. The span stays valid until the next call.
  std::span<const CommentSpot> findInChunk(std::int64_t first, std::int64_t last, std::size_t most);

 private:
  enum class Mode { blocks, pairs, done };
  // The comments of the bytes first .. last, at most a chunk of them; the offset to go
  // back to when the pair rule must start below first.
  std::optional<std::int64_t> findInPiece(std::int64_t first, std::int64_t last, std::size_t most);
  void addComment(std::int64_t start, const ValidComment& comment);
  // Where the pair rule holds: the sweep takes the piece; the offset to go back to when
  // the blocks go on below first.
  std::optional<std::int64_t> sweepPiece(std::span<const std::uint8_t> piece, std::int64_t first,
                                         std::int64_t last, std::size_t most);

  ChunkReader& reader_;
  CommentsWanted wanted_;
  BlockWalk walk_;
  ValidationMemo known_;  // the window through which comments at block boundaries are read
  std::optional<ChainSweep> sweep_;
  Mode mode_ = Mode::blocks;
  std::int64_t pairsFrom_ = 0;  // pairs mode: the lowest offset a candidate may have
  bool cutShort_ = false;       // a block ran past the end: the pair rule holds to the end
  std::vector<CommentSpot> found_;
};

// Searches the file of reader in chunks from offset 6 up, drawing the progress line of each
// and handing its comments to found in file order, until `most` comments have been found,
// the file ends or a key is waiting after a chunk; then ends the progress line (and the
// run, with "Abort chosen.", when a key is waiting). A file of at most 6 bytes is not
// searched and nothing is drawn.
void searchComments(Run& run, ChunkReader& reader, std::size_t most,
                    const std::function<void(const CommentSpot&)>& found,
                    CommentsWanted wanted = CommentsWanted::inOrder);
// The same search apart from the screen: steps.begin before each chunk is searched,
// steps.goOn after each chunk that did not end the search (false stops it). False when
// the file holds nothing to search, so that no chunk was begun.
bool searchComments(ChunkReader& reader, std::size_t most,
                    const std::function<void(const CommentSpot&)>& found, ChunkSteps& steps,
                    CommentsWanted wanted = CommentsWanted::inOrder);

}  // namespace gifscrib
