#pragma once
// The files a run writes beside its sources while it works: the record file, the companion
// writer's RTF file and a document copied in from another file system. They get private names,
// ".~qm-HOST-PID-RANDOM.KIND", that no user file has and that do not grow with the source's name,
// so a user's "x.rtf", "x.tmp" or "x.doc" is never touched and a 255-byte source name still
// converts. Finished results are renamed into place. A run that was killed leaves its working
// files behind; the next run in that folder recognises them by their name (this machine, a process
// that no longer exists) and removes them.

#include <string>
#include <vector>

namespace quillmark {

// A set of working files sharing one private stem in a folder: "FOLDER/.~qm-HOST-PID-RANDOM".
struct WorkingStem {
    std::string stem;  // empty when none could be made

    // The stem with a kind: path(".rec") is "FOLDER/.~qm-HOST-PID-RANDOM.rec".
    std::string path(const std::string& kind) const { return stem + kind; }
};

// Creates "STEM.rec" with O_EXCL under a new random stem in the folder of the given file and
// returns the stem; errorNumber receives errno when no file could be created (empty stem).
// The file exists (empty) on return, reserving the stem.
WorkingStem reserveWorkingStem(const std::string& besideFile, int& errorNumber);

// Removes every file and folder of the folder whose name starts with the stem's name (the stem's
// own files and anything a companion writer made from them: "STEM.rtf.XXXXXX", the docx writer's
// scratch folder "STEM.docx.XXXXXX" with everything in it).
void removeWorkingFiles(const WorkingStem& stem);

// Whether a file name (no folder) is a working file name of this program.
bool isWorkingFileName(const std::string& name);

// Removes the working files and folders in the folder left by processes of this machine that no
// longer run. Those of running processes and of other machines stay. Returns the names removed.
std::vector<std::string> removeStaleWorkingFiles(const std::string& folder);

// Moves a finished file to its place, replacing a file there only in one step once the new one is
// complete. Across file systems the file is first copied to a working name beside the target.
// Returns the errno of the failure, 0 on success.
int moveIntoPlace(const std::string& finished, const std::string& target);

// Moves a finished file to the target name, or, when a file of that name exists, to "NAME~1.EXT",
// "NAME~2.EXT", ...: never replaces anything. Returns the path used, empty on failure (errorNumber
// set).
std::string moveBesideWithoutReplacing(const std::string& finished, const std::string& target, int& errorNumber);

}  // namespace quillmark
