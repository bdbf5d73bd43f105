// A write that adds or removes comments reads its file once: the layout it plans from is
// taken from the file's listing, and the listing of the changed file is the old one with
// the comments taken out or put in and what follows them moved, so no second pass over a
// large file is needed for the record.
#pragma once
#include <vector>

#include "machine/file_listing.h"
#include "machine/write_layout.h"
#include "machine/write_plan.h"

namespace gifscrib {

// The layout of the listed file for removals and additions (its comments, where they
// stand and whether they may go, and where its blocks end; no other blocks). Reads the
// file only behind a comment in damaged data.
GifLayout layoutOfListing(File& gif, const FileListing& listing);

// The listing of the file once the plan (cuts of whole comments, or comments put in) is
// made: the comments that go left out, the new ones in their places with their data, the
// offsets behind moved.
FileListing listingAfter(const FileListing& before, const WritePlan& plan);

}  // namespace gifscrib
