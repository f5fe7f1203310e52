#pragma once
// The writer's private folder for the parts of a document while it is written: created beside the
// output (the same file system, so the finished package moves into place by renaming), removed with
// everything in it when the writer is done, whether the document was written or not.

#include <string>

namespace quillmark::docx {

class ScratchFolder {
public:
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();  // removes the folder and its files

    // Creates a new folder beside `outputPath` (in the folder of that path), for its owner only,
    // named after it: ".NAME.XXXXXX", or "NAME.XXXXXX" when NAME is hidden already (a run's working
    // name). False and a reason when it cannot be created.
    bool create(const std::string& outputPath, std::string& error);
    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace quillmark::docx
