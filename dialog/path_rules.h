// Setting the Base Path or the Verify Path: the rules every way of naming a path follows (the
// picker, a drop on a path field, a paste into one), so that each takes a path the same way.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dialog {

class DialogHost;

enum class PathTarget { Base, Verify };

// The record's buffer of the target (basePath or verifyPath), and the field that shows it.
char* TargetBuffer(PathTarget target);
int TargetField(PathTarget target);
// The picker's title: "Select Base Path" or "Select Verify Path".
const char* PickerTitle(PathTarget target);

// What a confirmation in the picker does, from what is chosen in its list.
enum class Confirmation {
    PickFolder,   // nothing chosen: the open folder itself
    PickFile,     // a file chosen (or double-clicked)
    EnterFolder,  // a folder chosen: Open goes into it, as in any file dialog
    Nothing,      // the open place has no file-system path (a list of drives)
};
Confirmation ConfirmationOf(bool folderHasPath, bool fileChosen, bool chosenIsFolder);

enum class PathCheck {
    Fits,
    Empty,
    TooLong,      // more bytes than a path field holds
    Unreachable,  // names nothing whose status can be read
    Locked,       // a run is in progress: no path may change
};
// Checks a path offered for a target, before it is taken (never Locked).
PathCheck CheckPath(const char* path);
// The message that tells the user why `path` was not taken, into `out` (`capacity` bytes).
void DescribePathCheck(PathCheck check, const char* path, char* out, std::size_t capacity);

// Removes one trailing separator, except from the root, which stays as it is: a disk's root
// comes from the picker with its separator, and the program names a disk without one.
void TrimTrailingSeparator(char* path);

// The path without the spaces and tabs around it, unless it names something as it stands: a
// path copied from a text often comes with a space around it, a real name seldom ends in one.
std::string WithoutSpacesAround(const char* path);

// The first step of every way of naming a path: false while a run is in progress (the inputs
// are locked), and then no path may change. The last run's display and report stay until the
// next run starts, so a run's report can be saved after a path has changed.
bool BeginPathChoice(DialogHost& host);
// Takes a path that passed CheckPath: copies it into the target, trims it and shows it.
void TakePath(DialogHost& host, PathTarget target, const char* path);
// WithoutSpacesAround, CheckPath, then TakePath when the path fits; the target and its field
// are unchanged otherwise. For a path named after BeginPathChoice (the picker's).
PathCheck TakeIfFits(DialogHost& host, PathTarget target, const char* path);
// A drop or a paste: BeginPathChoice, CheckPath and TakePath in one. Fits when the path was
// taken; otherwise the target and its field are unchanged.
PathCheck OfferPath(DialogHost& host, PathTarget target, const char* path);
// The text typed into the field of `target`, offered as a paste offers a path. Fits also when
// the field shows the target's path already; on a refusal the field keeps the typed text, to
// be mended.
PathCheck TakeTypedPath(DialogHost& host, PathTarget target);
// OfferPath, and a path that is not taken told with host.Warn and DescriptionOf; a path
// offered during a run is ignored without a word, as a click on a disabled SELECT is.
void OfferPathOrSayWhy(DialogHost& host, PathTarget target, const char* path);
// Ctrl+V or Paste in the field of `target`, given the path the clipboard offers (PathOfText;
// empty when it offers none): nothing during a run; kNoPathOnClipboard told when there is no
// path; otherwise OfferPathOrSayWhy.
void PastePath(DialogHost& host, PathTarget target, const std::string& clipboardPath);
// A confirmation in the picker of `path`: true when it may be taken; otherwise `*why` says
// why not, and the picker tells it over itself and stays open for another choice.
bool MayPick(const char* path, std::string* why);
// The message that tells the user why `path` was not taken (DescribePathCheck).
std::string DescriptionOf(PathCheck check, const char* path);

// The path one line of copied text names: the line without a final line end, and on Windows
// without the double quotes that Explorer's "Copy as path" puts around it. False when the text
// holds more than one line or the line is not an absolute path, spaces around it aside (the
// path keeps them: taking it decides whether they go).
bool PathOfText(const char* text, std::string* path);
// What a paste says when the clipboard offers no path.
inline constexpr char kNoPathOnClipboard[] = "The clipboard holds no path of a file or folder.";

// Paths given on the program's command line, after InitDialog: the first for the Base Path, the
// second for the Verify Path, each offered as a drop offers it (no run starts); any more are
// left alone. The messages of the paths not taken, in order (DescribePathCheck).
std::vector<std::string> OfferStartPaths(DialogHost& host, const std::vector<std::string>& paths);

}  // namespace dialog
