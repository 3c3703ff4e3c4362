// Writing a file, or a set of files, whole or not at all: each text goes to a temporary file in
// its target's folder, and only when every one is whole and on disk are they renamed over their
// targets, so a full disk or a crash never leaves half a file, and a set is never left half old
// and half new by a failure.
//
// Modes are kept: a replaced file keeps its permissions and, where the process may, its owner
// and group (POSIX), or its security descriptor and attributes (Windows); a new file is made
// as any new file in that folder (the umask, the folder's inherited permissions).
//
// The temporary files cannot outlive the process where the system has a way: on Linux an
// unnamed file (O_TMPFILE) that gets its name only the moment before its rename; on Windows a
// file that is deleted on close until that moment. Otherwise, and for that moment, the
// temporary is named ".NAME~PID-N.corvala-save" (the old file of a set being put in place
// ".NAME~PID-N.corvala-kept"), and every save into a folder first removes such files whose
// process is gone (or began after the file was last written); one that a live save holds is
// never touched.
#pragma once

#include <string>
#include <vector>

// One file of a set: its path (UTF-8) and everything it holds.
struct FileToWrite {
  std::string path;
  std::string content;
};

// Writes every file whole, then puts them in place one after the other, each replacing its
// target in one step. Returns an empty text on success. Otherwise the reason, naming the
// file, and every target is as it was: no temporary file is left, and a target already
// replaced is put back. In the one case where that could not be done, the text goes on to
// say which targets hold the new file.
std::string WriteFilesReplacing(const std::vector<FileToWrite>& files);

// One file alone, as above.
std::string WriteFileReplacing(const std::string& path, const std::string& content);
