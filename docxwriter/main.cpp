// docx RECORDFILE DOCXFILE WINDOW: writes the Word document (.docx) of a record file
// (companion/writer_main.h).
#include "companion/writer_main.h"
#include "docxwriter/docx_conversion.h"

int main(int argc, char** argv) {
    return quillmark::companion::runWriterMain(argc, argv, "docx", "DOCXFILE", quillmark::docx::convertRecordFile);
}
