// Find and repeat find inside the viewer: the boxed prompt for the text, the search of
// the line store (ignoring the case of a to z), the highlighted match and the
// not-found box.
#pragma once
#include "run/run.h"
#include "viewer/viewer_screen.h"

namespace gifscrib {

inline constexpr int contextLines = 7;  // lines shown above a match when the page moves

// F or R: opens the prompt when asked to (or when there is no text yet), then searches,
// or shows the not-found box again while the last search found nothing.
void findCommand(Run& run, ViewerState& state);

// The boxed entry of the find text in the middle of the page; Enter and Esc both end it
// and the text stands as edited. The page under the box is repainted afterwards.
void promptFindText(Run& run, ViewerState& state);
// The prompt's box with its field, the cursor at the entry position.
void drawFindBox(Run& run, const ViewerState& state);
// Redraws the entry field: the text, underscores to its width, the box's right edge.
void redrawFindField(Run& run, const ViewerState& state);

// Searches the store from the top of the page (F) or from just after the last match
// (R) down to the last line; ends in showMatch or showNotFound.
void searchLines(Run& run, ViewerState& state);
// Brings the match into view (with contextLines above it when the page moves), redraws
// the page and highlights the match.
void showMatch(Run& run, ViewerState& state);
// Draws the highlight of the last match again, when its line is on the page.
void highlightMatch(Run& run, ViewerState& state);
// The "Text to find not found." box, kept clear of the last match, until a key is pressed.
void showNotFound(Run& run, ViewerState& state);
// The box alone, placed for the page as it is now.
void drawNotFoundBox(Run& run, ViewerState& state);

}  // namespace gifscrib
