// rtf RECORDFILE RTFFILE WINDOW: writes the RTF file of a record file (companion/writer_main.h).
#include "companion/writer_main.h"
#include "rtfwriter/rtf_conversion.h"

int main(int argc, char** argv) {
    return quillmark::companion::runWriterMain(argc, argv, "rtf", "RTFFILE", quillmark::rtf::convertRecordFile);
}
