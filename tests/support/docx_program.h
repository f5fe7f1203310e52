#pragma once
// The program docx run on pages: their record file written in a test's folder and the Word
// document the program makes of it.

#include <gtest/gtest.h>

#include <string>

#include "platform/process_runner.h"
#include "records/record_file.h"
#include "tests/support/temp_dir.h"

namespace quillmark::test {

// NAME.docx in the folder, written by the program docx from NAME.rec; its output goes to
// NAME.docx.log, shown when it fails.
inline std::string writeDocxWithProgram(const TempDir& dir, const std::string& name, const WriterPage& first) {
    const std::string record = dir.file(name + ".rec");
    EXPECT_TRUE(writeRecordFile(&first, record));
    const std::string docx = dir.file(name + ".docx");
    const std::string log = dir.file(name + ".docx.log");
    ChildProcess writer;
    EXPECT_TRUE(writer.start({std::string(QUILLMARK_PROGRAM_DIR) + "docx", record, docx, "0"},
                             ProcessOptions{{}, {}, log, false, {}, {}}));
    EXPECT_EQ(writer.wait(), 0) << readFile(log);
    return docx;
}

}  // namespace quillmark::test
