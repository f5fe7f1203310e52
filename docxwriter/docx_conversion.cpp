#include "docxwriter/docx_conversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "docxwriter/docx_document.h"
#include "docxwriter/media_store.h"
#include "docxwriter/package_parts.h"
#include "docxwriter/package_writer.h"
#include "docxwriter/scratch_folder.h"

namespace quillmark::docx {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The package: the parts of the body and the pictures from their files, the rest from texts.
bool writePackage(const std::string& path, const std::string& bodyFile, const DocxDocument& document,
                  const MediaStore& media, std::string& error) {
    PackageWriter package;
    if (!package.open(path, error)) return false;
    bool added = package.addText("[Content_Types].xml", contentTypesPart(), error) &&
                 package.addText("_rels/.rels", packageRelationshipsPart(), error) &&
                 package.addFile(kDocumentPart, bodyFile, true, error) &&
                 package.addText(kDocumentRelationshipsPart, documentRelationshipsPart(media.parts()), error) &&
                 package.addText("word/styles.xml", stylesPart(), error) &&
                 package.addText("word/settings.xml", settingsPart(), error) &&
                 package.addText("word/fontTable.xml", fontTablePart(document.fonts()), error) &&
                 package.addText("docProps/core.xml", corePropertiesPart(std::time(nullptr)), error) &&
                 package.addText("docProps/app.xml", appPropertiesPart(document.pages()), error);
    for (const MediaPart& part : media.parts()) {
        if (!added) break;
        added = package.addFile("word/" + part.target, part.file, false, error);
    }
    return added && package.close(error);
}

}  // namespace

ConversionResult convertRecordFile(const std::string& recordPath, const std::string& docxPath) {
    ConversionResult result;
    RecordFileReader firstPass;
    RecordFileReader secondPass;
    if (!firstPass.open(recordPath)) {
        result.error = firstPass.error();
        return result;
    }
    if (!secondPass.open(recordPath)) {
        result.error = secondPass.error();
        return result;
    }
    const std::string cannotWrite = "cannot write the Word document " + docxPath + ": ";
    try {
        ScratchFolder scratch;
        std::string reason;
        if (!scratch.create(docxPath, reason)) {
            result.error = "cannot create the Word document " + docxPath + ": " + reason;
            return result;
        }
        const std::string bodyFile = scratch.file("document.xml");
        std::unique_ptr<std::FILE, FileCloser> body(std::fopen(bodyFile.c_str(), "wb"));
        if (!body) {
            result.error = cannotWrite + std::strerror(errno);
            return result;
        }
        std::setvbuf(body.get(), nullptr, _IOFBF, 1 << 16);
        FilePartOutput output(body.get());
        MediaStore media(scratch);
        faces::FontCatalogue installed;
        DocxDocument document(output, media, installed.problem().empty() ? &installed : nullptr);

        // The first pass checks the whole file and notes its faces; pictures are only needed in
        // the second.
        firstPass.setSkipPictureData(true);
        while (std::unique_ptr<WriterPage> page = firstPass.readPage()) document.collect(*page);
        if (!firstPass.finished()) {
            result.error = firstPass.error().empty() ? "the record file cannot be read" : firstPass.error();
            return result;
        }
        while (std::unique_ptr<WriterPage> page = secondPass.readPage()) {
            document.writePage(*page);
            ++result.pages;
            if (media.failed()) {
                result.error = cannotWrite + media.error();
                return result;
            }
        }
        if (!secondPass.finished()) {
            result.error =
                secondPass.error().empty() ? "the record file changed while it was read" : secondPass.error();
            return result;
        }
        document.finish();
        bool written = !output.failed();
        int savedErrno = errno;
        if (std::fclose(body.release()) != 0) {
            written = false;
            savedErrno = errno;
        }
        if (!written) {
            result.error = cannotWrite + std::strerror(savedErrno);
            return result;
        }

        // The package is made in the scratch folder and moved into place complete, with the
        // permissions any new file of the user gets.
        const std::string packageFile = scratch.file("package.docx");
        if (!writePackage(packageFile, bodyFile, document, media, reason)) {
            result.error = cannotWrite + reason;
            return result;
        }
        const mode_t mask = umask(0);
        umask(mask);
        chmod(packageFile.c_str(), 0666 & ~mask);
        if (std::rename(packageFile.c_str(), docxPath.c_str()) != 0) {
            result.error = "cannot create the Word document " + docxPath + ": " + std::strerror(errno);
            return result;
        }
        result.warnings = document.warnings();
        if (!installed.problem().empty()) {
            result.warnings += "the PDF's faces were not matched to installed ones: " + installed.problem() + "\n";
        }
        result.ok = true;
    } catch (const std::bad_alloc&) {
        result.error = "out of memory while writing the Word document";
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace quillmark::docx
