#pragma once
// The LibreOffice back end of office finishing. One headless LibreOffice instance per run runs a
// small Basic routine of ours that opens each RTF file, blanks its Title and Author properties and
// stores it as "MS Word 97" (or as OpenDocument text, see documentExtension). The instance uses a private profile below the user's cache directory
// (office/office_profile.h), kept between runs so that later runs start fast and never shared with
// the user's own office or with another run going on at the same time. Files reach LibreOffice only
// as copies with plain numbered names in a private working folder, so no file name can be mistaken
// for an option. The instance runs in a process group of its own; a run returns only once every
// process of that group has exited, and a stop request ends the group at once.

#include <chrono>
#include <optional>
#include <string>

#include "office/office_finishing.h"

namespace quillmark {

struct LibreOfficeOptions {
    // The program to start: a path, or a name looked up in PATH when the run starts.
    std::string program = "soffice";
    // Folder holding the private profiles and working folders; none: the user's cache directory.
    std::optional<std::string> cacheDirectory;
    // How long the instance may take to start and become ready.
    std::chrono::milliseconds startTimeout = std::chrono::seconds(180);
    // How long one file may take before the instance counts as hung and is ended: the time given
    // to every file, and more for each megabyte of its RTF file (a long document with many drawing
    // objects can take the suite several minutes to load and save; measured: 9 MB with 12,000
    // shapes, 5.5 minutes).
    std::chrono::milliseconds fileTimeout = std::chrono::seconds(300);
    std::chrono::milliseconds fileTimeoutPerMegabyte = std::chrono::seconds(180);
    // How long the suite's processes may take to exit after its launcher has; then they are ended.
    std::chrono::milliseconds exitGrace = std::chrono::seconds(10);
    // Folder holding the Basic library to install; none: "office" in the program directory.
    std::optional<std::string> resourceFolder;
    // The kind of document saved: "doc" (Word 97-2003) or "odt" (OpenDocument text).
    std::string documentExtension = "doc";
};

class LibreOfficeBackend : public OfficeBackend {
public:
    explicit LibreOfficeBackend(LibreOfficeOptions options = {});

    bool available() const override;
    bool convert(const std::vector<std::string>& rtfFiles, const ConversionDone& done,
                 const ManualResetEvent* stop) override;
    std::string lastError() const override { return lastError_; }

    // The profile folder used by the last run (for diagnostics and tests).
    const std::string& lastProfileDirectory() const { return lastProfileDirectory_; }

private:
    LibreOfficeOptions options_;
    std::string lastProfileDirectory_;
    std::string lastError_;
};

// A file URL for an absolute path, every byte outside the unreserved set percent-encoded, so that
// the URL is plain ASCII whatever the path holds.
std::string fileUrlForPath(const std::string& absolutePath);

}  // namespace quillmark
