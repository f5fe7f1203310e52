/*
 * Builds a Word document in two stages: the body is streamed to a scratch file page by page, then
 * that file, the pictures and the generated parts are packed together. Packing has to wait for the
 * last page, because the hyperlinks that the relationships part lists are gathered while pages are
 * written. A failure travels as text in the result's error, and ok is set only once the package is
 * in place.
 */
#include "docxwriter/docx_conversion.h"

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
#include "docxwriter/style_parts.h"
#include "platform/file_replacement.h"

namespace quillmark::docx {
namespace {

struct FileCloser {
    // The result of fclose is lost here, so this serves the early exits; the normal path closes
    // the body itself and checks.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The package: the parts of the body and the pictures from their files, the rest from texts.
bool writePackage(const std::string& path, const std::string& bodyFile, DocxDocument& document,
                  const MediaStore& media, std::string& error) {
    PackageWriter package;
    if (!package.open(path, error)) return false;
    const bool numbering = !document.lists().empty();
    const std::vector<RunningTextPart>& running = document.runningParts();
    // The chain stops at the first part that fails, so error keeps that part's reason. The
    // numbering flag also goes to the content types and the relationships, which keeps them in
    // step with whether numbering.xml is added.
    bool added = package.addText("[Content_Types].xml", contentTypesPart(numbering, running), error) &&
                 package.addText("_rels/.rels", packageRelationshipsPart(), error) &&
                 package.addFile(kDocumentPart, bodyFile, true, error) &&
                 package.addText(kDocumentRelationshipsPart,
                                 documentRelationshipsPart(media.parts(), numbering, running, document.hyperlinks()),
                                 error) &&
                 package.addText("word/styles.xml", stylesPart(document.styles()), error) &&
                 (!numbering || package.addText("word/numbering.xml", numberingPart(document.lists()), error)) &&
                 package.addText("word/settings.xml", settingsPart(document.evenPagesDiffer()), error) &&
                 package.addText("word/fontTable.xml", fontTablePart(document.fonts()), error) &&
                 package.addText("docProps/core.xml", corePropertiesPart(std::time(nullptr)), error) &&
                 package.addText("docProps/app.xml", appPropertiesPart(document.pages()), error);
    for (const RunningTextPart& part : running) {
        if (!added) break;
        added = package.addText("word/" + part.target, part.xml, error);
    }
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
    if (!companion::openTwice(recordPath, firstPass, secondPass, result)) return result;
    const std::string cannotWrite = "cannot write the Word document " + docxPath + ": ";
    try {
        // Declared before the body file, so on an early return that file is closed before the
        // folder object is destroyed.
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
        // A 64 KiB buffer; setvbuf has to come before anything is written to the stream.
        std::setvbuf(body.get(), nullptr, _IOFBF, 1 << 16);
        companion::FileOutput output(body.get());
        MediaStore media(scratch);
        faces::FontCatalogue installed;
        // A catalogue with a problem does not stop the run: the document gets a null pointer
        // instead, and a warning is added at the end.
        DocxDocument document(output, media, installed.problem().empty() ? &installed : nullptr);

        // The first pass notes the faces.
        result.error = companion::readInTwoPasses(
            firstPass, secondPass, [&](const WriterPage& page) { document.collect(page); },
            [&](const WriterPage& page) {
                document.writePage(page);
                // The document's picture methods do not report a failed media store, so it is
                // asked after each page.
                return media.failed() ? cannotWrite + media.error() : std::string();
            },
            result);
        if (!result.error.empty()) return result;
        // Writes the text still held back and the closing tags, so the output can be checked only
        // after it.
        document.finish();
        bool written = !output.failed();
        // Saved now because the fclose below may change errno.
        int savedErrno = errno;
        // Released so that the deleter does not close the file a second time. Closing flushes the
        // buffer, so a full disk may show only here, and the package needs the whole body on disk.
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
        if (!putFinishedFileInPlace(packageFile, docxPath)) {
            result.error = "cannot create the Word document " + docxPath + ": " + std::strerror(errno);
            return result;
        }
        result.warnings = document.warnings();
        if (!installed.problem().empty()) {
            result.warnings += "the PDF's faces were not matched to installed ones: " + installed.problem() + "\n";
        }
        result.ok = true;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, whose handler would take it otherwise.
        result.error = "out of memory while writing the Word document";
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace quillmark::docx
