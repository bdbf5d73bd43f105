// The file arguments: the quoted text, the GIF file and the text file. Arguments are not
// positional; they are told apart by their form and by what they name.
#pragma once
#include <string>
#include <string_view>

#include "run/run.h"

namespace gifscrib {

// Fills quoteFirstArg, quoteLastArg and quotedText from the arguments that begin and end
// with a double quote; ends the run when a quote is missing or the text is empty.
void collectQuotedText(Run& run);

// Whether the last component of a name has an extension: false when the name holds no
// "." at all, or holds a "\" (not as its final character) and no "." after the last one.
bool nameHasExtension(std::string_view name);

// The form used for gifName: upper case, "C:X" made "C:\X", ".GIF" added when the name
// has no extension. PIC. keeps its empty extension.
std::string normaliseGifName(std::string_view candidate);

// Finds the one argument that names a GIF file (one the user may read), sets gifName and
// opens gifFile for reading; ends the run when there is none or more than one.
void findGifFile(Run& run);

// For a run that asks for a change: opens gifFile again, for reading and writing, before
// anything is done. Ends the run with its problem when the user may not write the file.
void openGifFileForChange(Run& run);

// Opens every other file argument as the text file (trying "." and ".TXT" after a name
// without extension) and sets textFileName; ends the run when one cannot be opened or a
// second one opens.
void findTextFile(Run& run);

// Opens the named file as the text file if it can; true when it opened. A second
// openable text file ends the run.
bool tryTextFile(Run& run, const std::string& name, NameForm form = NameForm::dos);

}  // namespace gifscrib
