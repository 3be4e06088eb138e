// Fractal set files: loading a set into the fractal list, saving the list,
// and the open and save dialogs behind "Load from disk", "Save to disk" and
// "Benchmark From File". Main thread only.
//
// A load either replaces the whole list with the file's records or changes
// nothing. A save either puts a complete file in place or leaves any file
// already at the path whole; only a save written straight into the file
// (platform/file_replace.h) can fail to put the old bytes back, and its
// error says so.
#pragma once
#include <filesystem>
#include <iosfwd>

// Reads the set file. When it is readable and holds a complete, sound set:
// replaces fractalList, moves nextFractalId above its ids (the ids stay as
// stored), ends a running zoom, makes record 0 current, applies and queues
// it, requests one frame and returns true. Otherwise prints "Could not read from
// disk", then why on a line of its own, shows both on the message panel, and
// returns false with the list, the queue and the frame count unchanged.
bool loadFractals(const std::filesystem::path& path);
bool loadFractals(const std::filesystem::path& path, std::ostream& console);

// Writes the whole fractal list as version 1 (.frac, doubles) or 2 (.frac2,
// x87 extended; any other version counts as 1), through a symbolic link into
// the file it names (platform/file_replace.h). A save that had to write
// straight into the file says so, and why, after its "Saved fractal" lines
// and on the message panel. Returns false, with "Could not write to disk"
// and then why on a line of its own (both also on the message panel), when
// anything fails; the old file then stays whole, except where a failed
// in-place write could not put it back, which the reason says.
bool saveFractals(const std::filesystem::path& path, int version);
bool saveFractals(const std::filesystem::path& path, int version, std::ostream& console);

// Both dialogs start in fileDialogFolder, offer the set files whatever the
// case of their extension, and show on the message panel why no dialog
// could be shown. A set loaded or saved through them moves fileDialogFolder
// to its folder.

// "Load from disk": asks for a file and loads it; on success the file
// becomes currentFileName and the window title shows it. Returns whether a
// set was loaded (false also when the dialog was cancelled).
bool loadFractalsDialog();
// As loadFractalsDialog, telling a cancelled dialog from a file that did
// not load.
enum class DialogLoad { loaded, cancelled, failed };
DialogLoad loadFractalsFromDialog();

// "Save to disk": asks for a file name, pre-filled with lastSavePath (a bare
// name in fileDialogFolder), and saves the list (".frac2" in any letter case
// saves version 2, anything else version 1; a name without extension gets
// ".FRAC"). The chosen path becomes lastSavePath, also when the save fails;
// on success also currentFileName, and the title shows it. A set loaded
// through the dialog moves lastSavePath's name into its folder. Returns
// whether the set was saved.
bool saveFractalsDialog();

// Adds ".FRAC" to a path without an extension, as the save dialog's
// default extension does.
std::filesystem::path withDefaultFracExtension(const std::filesystem::path& path);
