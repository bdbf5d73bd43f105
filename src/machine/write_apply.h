// Carrying out a write plan on the GIF file, in one of two ways. In place, through the
// change guard, as the program's other changes are made: for a change that writes little
// over old bytes and moves few of them (a comment put in before the trailer, the last
// blocks cut off), and for a file with more than one name, whose names must all keep
// leading to it. Otherwise by replacement: the new file is written beside the old one
// and renamed over it (rewrite.h). Either way, at any failure the file keeps its old
// bytes and the run ends through the run ends.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "machine/rewrite.h"
#include "machine/write_plan.h"
#include "platform/file.h"

namespace gifscrib {

// The most bytes of old content a change in place may overwrite, and the most it may
// move, for a file with one name.
inline constexpr std::int64_t kInPlaceLimit = std::int64_t{1} << 20;

enum class ChangeWay { inPlace, replaced };

// In place for a file with more than one name; for one with one name, when the change
// appends, overwrites and cuts, moving no byte but the trailer and what follows it, and
// at most kInPlaceLimit of those, overwriting at most as many.
ChangeWay chooseWay(const WritePlan& plan, int linkCount);

struct Applied {
  ChangeWay way = ChangeWay::inPlace;
  // After a replacement: the new file, open, locked, under the file's name; gif then
  // holds the old one, which no name leads to any more.
  std::optional<File> replacement;
  // With held: the new file of a replacement, written but not yet in the old one's place
  // (placeReplacements puts it there); replacement is then empty.
  std::unique_ptr<PendingReplacement> pending;
};

// Makes the planned change to gif, which is open for reading and writing, locked
// exclusively, and named hostPath, the way chooseWay says (in place on a host that cannot
// rename over an open file). The plan must change something.
// laterSyncs: as replaceFile's. held: a replacement is written and left pending.
Applied applyPlan(File& gif, const std::string& hostPath, const WritePlan& plan,
                  std::set<std::string>* laterSyncs = nullptr, bool held = false);

// Makes the change in place: the new bytes behind the old end first, synced, then those
// over old content, then the cut, each range the change destroys kept in the journal just
// before.
void changeInPlace(File& gif, const NewTail& tail);

}  // namespace gifscrib
