// The machine write engine on files: the layout it reads, the plans it makes for each
// operation on a table of layouts, and the two ways of carrying them out, which must
// leave the same bytes: exactly the old file without the blocks taken out, or with the
// new comments before the trailer.
#include <gtest/gtest.h>

#include <functional>

#include "base/run_end.h"
#include "machine/rewrite.h"
#include "machine/write_apply.h"
#include "machine/write_layout.h"
#include "machine/write_plan.h"
#include "platform/fault_injection.h"
#include "platform/file_replace.h"
#include "support/temp_dir.h"
#include "write_layouts.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifPieces;
using test::Piece;
using test::PieceKind;
using test::TempDir;
using test::WriteLayout;

// The file and its directory are gone when this returns, so the tests use the layout to look at
// and to make plans, not to apply them.
GifLayout layoutOf(const Bytes& bytes) {
  TempDir dir;
  dir.write("pic.gif", bytes);
  File gif = *File::openReadOnly("pic.gif", NameForm::host);
  return readLayout(gif, gif.size());
}

TEST(WriteLayout, NumbersEveryCommentAndTellsWhereItStands) {
  const GifPieces pieces = GifPieces()
                               .screen()       // 19
                               .comment("a")   // 19: 5 bytes
                               .image()        // 24: 15
                               .bareComment()  // 39: 3
                               .xmp("<p/>")    // 42
                               .trailer()
                               .comment("behind")
                               .behindTrailer(std::string("\x21\xFE\x01z\x00", 5));
  const Bytes file = pieces.bytes();
  const GifLayout layout = layoutOf(file);
  // Comments and other blocks are listed apart. The bare comment, which has no data, gets no
  // number and appears among the blocks, so "behind" is the second comment although it is the
  // third comment block in the file.
  ASSERT_EQ(3u, layout.comments.size());
  EXPECT_EQ((ByteRange{19, 5}), layout.comments[0].block);
  EXPECT_EQ(CommentPlace::atBoundary, layout.comments[0].place);
  EXPECT_EQ(1, layout.comments[0].dataLength);
  EXPECT_EQ(CommentPlace::behindTrailer, layout.comments[1].place);
  EXPECT_EQ(6, layout.comments[1].dataLength);
  EXPECT_EQ(CommentPlace::behindTrailer, layout.comments[2].place);
  // The five raw bytes appended at the end (21 FE 01 7A 00) form a complete comment, so they are
  // found and numbered like one made by the builder.
  EXPECT_EQ((ByteRange{static_cast<std::int64_t>(file.size()) - 5, 5}), layout.comments[2].block);
  EXPECT_TRUE(layout.comments[2].removable);
  ASSERT_EQ(2u, layout.blocks.size());
  EXPECT_EQ(BlockKind::bareComment, layout.blocks[0].kind);
  EXPECT_EQ((ByteRange{39, 3}), layout.blocks[0].block);
  EXPECT_EQ(BlockKind::xmp, layout.blocks[1].kind);
  // The walk ends at the trailer even though comments are found behind it.
  EXPECT_EQ(WalkEvent::trailer, layout.ending);
}

TEST(WriteLayout, ACommentInDamagedImageDataIsNotRemovable) {
  // An image cut short by the end of the file, whose data holds a pair that validates as a
  // comment, followed by more of the image's bytes.
  const Bytes cut = GifPieces().screen().comment("sound").bytes();
  Bytes file = cut;
  // Ten bytes of image descriptor and the code size 02 come first. Then 40 announces a sub-block
  // of 64 bytes, of which only nine follow. Among those nine, 21 FE 01 q 00 reads as a whole
  // comment.
  const Bytes image = {0x2C, 0,    0,    0,    0,   1,    0,    1,    0,    0,   0x02,
                       0x40, 0x21, 0xFE, 0x01, 'q', 0x00, 0x05, 0x01, 0x02, 0x03};
  file.insert(file.end(), image.begin(), image.end());
  const GifLayout layout = layoutOf(file);
  EXPECT_EQ(WalkEvent::cutShort, layout.ending);
  ASSERT_EQ(2u, layout.comments.size());
  EXPECT_TRUE(layout.comments[0].removable);
  EXPECT_EQ(CommentPlace::damaged, layout.comments[1].place);
  EXPECT_FALSE(layout.comments[1].removable);
  const std::optional<CommentSelection> second = parseCommentSelection("2");
  // The damaged comment keeps its number, so asking for it gives a refusal that says why, not a
  // message that no such comment exists.
  const WritePlan plan = planRemoval(layout, *second);
  EXPECT_FALSE(plan.changes());
  EXPECT_EQ("comment 2 lies in damaged image data", plan.refusal);
  // A strip leaves it, and takes the sound one.
  const WritePlan strip = planStrip(layout, kStripComments);
  EXPECT_EQ(std::vector<int>{1}, strip.removed);
}

// One operation of the table: its plan, and the file it should leave (nullopt: refused).
struct Operation {
  const char* name;
  std::function<WritePlan(const GifLayout&)> plan;
  // Worked out from the pieces the file was built of, not from the plan or the layout, so a
  // mistake in the engine cannot repeat itself in the expected bytes.
  std::function<std::optional<Bytes>(const WriteLayout&)> expected;
};

// Tells the two application blocks that stripping must spare: without its loop control an
// animation would stop repeating.
bool isLoopControl(const Piece& p) {
  return p.kind == PieceKind::application && (p.data == "NETSCAPE2.0" || p.data == "ANIMEXTS1.0");
}

// The index of each comment piece, in order.
std::vector<std::size_t> commentPieces(const GifPieces& pieces) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < pieces.pieces().size(); ++i) {
    // Bare comments are a kind of their own and are passed over, as in the layout's numbering, so
    // entry n - 1 is the piece of comment n.
    if (pieces.pieces()[i].kind == PieceKind::comment) out.push_back(i);
  }
  return out;
}

// The expected file after removing comments by number. Numbers count from 1. "remove last" passes
// the number of comments, so a layout needs at least one: with none, the number 0 would index
// before the start.
std::optional<Bytes> withoutComments(const WriteLayout& l, const std::vector<int>& numbers) {
  const std::vector<std::size_t> at = commentPieces(l.pieces);
  for (const int n : numbers) {
    // One number too many refuses the whole request: "1,3-4" on a file with three comments must
    // not take out 1 and 3.
    if (n > static_cast<int>(at.size())) return std::nullopt;
  }
  return l.pieces.without([&](const Piece&, std::size_t i) {
    for (const int n : numbers) {
      if (at[static_cast<std::size_t>(n - 1)] == i) return true;
    }
    return false;
  });
}

// Static because plans are given its address and are carried out after the lambda that made them
// has returned. The text has a line break, a NUL and a high byte, and its 309 bytes exceed the 255
// a GIF sub-block can hold, so it must be split.
const CommentSource& addedText() {
  static const CommentSource source =
      CommentSource::ofBytes(std::string("added\r\n\x00\xFF", 9) + std::string(300, 'x'));
  return source;
}

std::vector<Operation> operations() {
  // Captured by value in the lambdas below, since they outlive this function. It dereferences the
  // parsed result, so the texts must be valid selections.
  const auto selection = [](const char* text) { return *parseCommentSelection(text); };
  return {
      {"remove last", [=](const GifLayout& g) { return planRemoval(g, selection("last")); },
       [](const WriteLayout& l) {
         const auto n = static_cast<int>(commentPieces(l.pieces).size());
         return withoutComments(l, {n});
       }},
      {"remove 2", [=](const GifLayout& g) { return planRemoval(g, selection("2")); },
       [](const WriteLayout& l) { return withoutComments(l, {2}); }},
      {"remove 1,3-4", [=](const GifLayout& g) { return planRemoval(g, selection("1,3-4")); },
       [](const WriteLayout& l) {
         return withoutComments(l, {1, 3, 4});
       }},
      {"remove all", [=](const GifLayout& g) { return planRemoval(g, selection("all")); },
       [](const WriteLayout& l) {
         // Bare comments stay here, as they have no number to select; "strip comments" below takes
         // them as well.
         return l.pieces.without(
             [](const Piece& p, std::size_t) { return p.kind == PieceKind::comment; });
       }},
      {"strip comments", [](const GifLayout& g) { return planStrip(g, kStripComments); },
       [](const WriteLayout& l) {
         return l.pieces.without([](const Piece& p, std::size_t) {
           return p.kind == PieceKind::comment || p.kind == PieceKind::bareComment;
         });
       }},
      {"strip xmp and icc", [](const GifLayout& g) { return planStrip(g, kStripXmp | kStripIcc); },
       [](const WriteLayout& l) {
         // Matched by the 11-byte application identifier, so the loop control and other
         // application blocks stay.
         return l.pieces.without([](const Piece& p, std::size_t) {
           return p.kind == PieceKind::application &&
                  (p.data == "XMP DataXMP" || p.data == "ICCRGBG1012");
         });
       }},
      {"strip application", [](const GifLayout& g) { return planStrip(g, kStripApplication); },
       [](const WriteLayout& l) {
         // XMP and ICC are application blocks too and go with the rest; only loop control stays.
         return l.pieces.without([](const Piece& p, std::size_t) {
           return p.kind == PieceKind::application && !isLoopControl(p);
         });
       }},
      {"strip plain-text", [](const GifLayout& g) { return planStrip(g, kStripPlainText); },
       [](const WriteLayout& l) {
         const auto& all = l.pieces.pieces();
         // A graphic control applies to the graphic that follows it. One left behind by a removed
         // plain text would act on the next image, so the two go together, while a control in
         // front of an image stays.
         return l.pieces.without([&](const Piece& p, std::size_t i) {
           return p.kind == PieceKind::plainText ||
                  (p.kind == PieceKind::graphicControl && i + 1 < all.size() &&
                   all[i + 1].kind == PieceKind::plainText);
         });
       }},
      {"strip trailing", [](const GifLayout& g) { return planStrip(g, kStripTrailing); },
       [](const WriteLayout& l) {
         if (l.damaged) return l.pieces.bytes();
         bool behind = false;
         return l.pieces.without([&](const Piece& p, std::size_t) {
           // The old value is taken before the flag is updated, so the trailer itself stays and
           // dropping starts with the piece after it. This relies on the pieces being visited once
           // each, in order.
           const bool drop = behind;
           behind = behind || p.kind == PieceKind::trailer;
           return drop;
         });
       }},
      {"add",
       [](const GifLayout& g) {
         // The same source is given twice, so it must be readable more than once within one
         // change.
         return planAddition(g, {&addedText(), &addedText()});
       },
       [](const WriteLayout& l) -> std::optional<Bytes> {
         // New comments go before the trailer, and in a damaged file the blocks cannot be followed
         // that far. A file that merely lacks a trailer is not marked damaged and does get them.
         if (l.damaged) return std::nullopt;
         const Bytes data = [] {
           std::string s;
           const std::unique_ptr<DataPieces> p = addedText().open();
           // An empty piece marks the end of the data.
           for (auto piece = p->next(); !piece.empty(); piece = p->next())
             s.append(piece.begin(), piece.end());
           return Bytes(s.begin(), s.end());
         }();
         const std::string text(data.begin(), data.end());
         return l.pieces.withCommentsAdded({text, text});
       }},
  };
}

// "chosen" leaves the decision to applyPlan; the other two force a way, even one that applyPlan
// would not pick for the plan.
enum class Way { chosen, inPlace, replaced };

// The file's bytes after the operation, carried out the given way.
Bytes changed(const Bytes& before, const Operation& op, Way way, WritePlan& plan) {
  TempDir dir;
  dir.write("pic.gif", before);
  File gif = *File::openReadWrite("pic.gif", NameForm::host);
  const GifLayout layout = readLayout(gif, gif.size());
  // Handed back through the parameter so that the caller can check the refusal and the predicted
  // size against the file.
  plan = op.plan(layout);
  try {
    // A refused or empty plan is not carried out, so the bytes read back below must be the old
    // ones.
    if (plan.changes()) {
      switch (way) {
        case Way::chosen: applyPlan(gif, dir.file("pic.gif"), plan); break;
        case Way::inPlace: changeInPlace(gif, newTailOf(plan)); break;
        case Way::replaced: replaceFile(gif, dir.file("pic.gif"), newTailOf(plan)); break;
      }
    }
  } catch (const RunEnd& end) {
    // Reported without ending the test, so the remaining layouts, operations and ways still run.
    ADD_FAILURE() << end.report;
  }
  EXPECT_EQ(std::vector<std::string>{"pic.gif"}, dir.names());  // nothing left beside it
  // Read by name and not through the open file, which after a replacement may still lead to the
  // old one.
  return dir.read("pic.gif");
}

TEST(WriteEngine, EveryOperationOnEveryLayoutEitherWay) {
  for (const WriteLayout& layout : test::writeLayouts()) {
    SCOPED_TRACE(layout.name);
    const Bytes before = layout.pieces.bytes();
    for (const Operation& op : operations()) {
      SCOPED_TRACE(op.name);
      const std::optional<Bytes> expected = op.expected(layout);
      for (const Way way : {Way::chosen, Way::inPlace, Way::replaced}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Only the forced replacement is skipped on hosts that cannot replace an open file; the
        // chosen way still runs there.
        if (way == Way::replaced && !canReplaceOpenFile()) continue;
        WritePlan plan;
        const Bytes after = changed(before, op, way, plan);
        if (!expected) {
          EXPECT_FALSE(plan.refusal.empty());
          EXPECT_EQ(before, after);
          continue;
        }
        EXPECT_TRUE(plan.refusal.empty()) << plan.refusal;
        EXPECT_EQ(*expected, after);
        // The plan must know the size beforehand, also when there was nothing to take out and the
        // file stays as it was.
        EXPECT_EQ(static_cast<std::int64_t>(after.size()), plan.sizeAfter());
      }
    }
  }
}

TEST(WriteEngine, TheNumbersRemovedAndAdded) {
  const GifPieces pieces = GifPieces()
                               .screen()
                               .comment("1")
                               .image()
                               .comment("2")
                               .comment("3")
                               .trailer()
                               .comment("4")
                               .behindTrailer(Bytes{0x1A});
  const GifLayout layout = layoutOf(pieces.bytes());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), planStrip(layout, kStripComments).removed);
  EXPECT_EQ((std::vector<int>{4}), planStrip(layout, kStripTrailing).removed);
  // Selected as "3,2" but reported in ascending order.
  EXPECT_EQ((std::vector<int>{2, 3}), planRemoval(layout, *parseCommentSelection("3,2")).removed);
  const CommentSource text = CommentSource::ofBytes("new");
  // Before the trailer: behind the three comments in front of it, before the fourth.
  EXPECT_EQ((std::vector<int>{4, 5}), planAddition(layout, {&text, &text}).added);
  // 3 and 4 exist and 5 does not. The message names the missing number, and nothing is listed as
  // removed.
  const WritePlan missing = planRemoval(layout, *parseCommentSelection("3-5"));
  EXPECT_EQ("there is no comment 5 (the file holds 4)", missing.refusal);
  EXPECT_TRUE(missing.removed.empty());
}

TEST(WriteEngine, SmallChangesNearTheEndAreMadeInPlace) {
  // An early comment, then images up to three times the limit, then a late comment and the
  // trailer. Removing the first moves nearly the whole file; removing the last moves only the
  // trailer.
  Bytes big = GifPieces().screen().comment("early").bytes();
  const Bytes image = GifPieces().image().bytes();
  while (big.size() < 3 * kInPlaceLimit) big.insert(big.end(), image.begin(), image.end());
  GifPieces tail;
  tail.comment("late").trailer();
  const Bytes end = tail.bytes();
  big.insert(big.end(), end.begin(), end.end());
  const GifLayout layout = layoutOf(big);
  const auto way = [&](const WritePlan& plan) { return chooseWay(plan, 1); };
  EXPECT_EQ(ChangeWay::inPlace, way(planRemoval(layout, *parseCommentSelection("last"))));
  EXPECT_EQ(ChangeWay::replaced, way(planRemoval(layout, *parseCommentSelection("1"))));
  const CommentSource text = CommentSource::ofBytes(std::string(5 * kInPlaceLimit, 't'));
  // What counts is how much of the old file moves, not how much is written: five times the limit
  // is added, but only the trailer has to shift.
  EXPECT_EQ(ChangeWay::inPlace, way(planAddition(layout, {&text})));
  // A file with another name is changed in place, however much moves.
  EXPECT_EQ(ChangeWay::inPlace, chooseWay(planRemoval(layout, *parseCommentSelection("1")), 2));
  // A small file too moves its blocks by replacement.
  const GifLayout small =
      layoutOf(GifPieces().screen().comment("a").image().comment("b").trailer().bytes());
  // The image behind the first comment would have to move, and that is enough for replacement
  // however few bytes it is. Behind the second comment there is only the trailer.
  EXPECT_EQ(ChangeWay::replaced, way(planRemoval(small, *parseCommentSelection("1"))));
  EXPECT_EQ(ChangeWay::inPlace, way(planRemoval(small, *parseCommentSelection("2"))));
  // This file ends at its trailer, so the strip finds nothing to take and gives no cause for
  // replacement.
  EXPECT_EQ(ChangeWay::inPlace, way(planStrip(small, kStripTrailing)));
}

// Every write, cut, sync and rename of a change fails in turn: the file keeps its old
// bytes and nothing is left beside it.
TEST(WriteEngine, AFailureAnywhereLeavesTheOldFile) {
  // Picked by position: the third layout, with loop control, XMP, ICC and plain text, gives nearly
  // every operation something to change.
  const WriteLayout layout = test::writeLayouts()[2];
  const Bytes before = layout.pieces.bytes();
  for (const Operation& op : operations()) {
    SCOPED_TRACE(op.name);
    for (const Way way : {Way::inPlace, Way::replaced}) {
      SCOPED_TRACE(static_cast<int>(way));
      if (way == Way::replaced && !canReplaceOpenFile()) continue;
      // Round k makes the k-th file step fail. If a change takes four steps, rounds 1 to 4 fail
      // and round 5 runs through, which ends the loop, so the number of steps need not be known
      // here.
      for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        TempDir dir;
        dir.write("pic.gif", before);
        File gif = *File::openReadWrite("pic.gif", NameForm::host);
        const GifLayout laid = readLayout(gif, gif.size());
        const WritePlan plan = op.plan(laid);
        // Nothing would be written, so no fault could strike. This covers refused selections, such
        // as "1,3-4" on a file with two comments, and strips that find nothing.
        if (!plan.changes()) break;
        // Armed only now, so that writing the test file and reading its layout do not use up the
        // count.
        armFileFault(k);
        bool failed = false;
        try {
          if (way == Way::inPlace) {
            changeInPlace(gif, newTailOf(plan));
          } else {
            replaceFile(gif, dir.file("pic.gif"), newTailOf(plan));
          }
        } catch (const RunEnd&) {
          failed = true;
        }
        // Disarmed before anything else touches files: in the round that succeeds the fault has
        // not struck yet and could hit the next round's setup.
        armFileFault(0);
        EXPECT_EQ(std::vector<std::string>{"pic.gif"}, dir.names());
        // A round without failure has changed the file, so the comparison with the old bytes below
        // holds only for failed ones.
        if (!failed) break;
        EXPECT_EQ(before, dir.read("pic.gif"));
      }
    }
  }
}

}  // namespace
}  // namespace gifscrib
