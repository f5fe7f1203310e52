#pragma once
// The conversion options: which pages, the page zoom, how text is placed, and whether pictures and
// vector graphics are dropped. A plain value: loaded from "Settings.ini" (settings/settings_file.h
// says where it lives) at start-up by both programs and saved at exit by the desktop program; a
// conversion run receives copies of it from its host and never shares the object a shell edits.

#include <string>

namespace quillmark {

struct ConvertSettings {
    int pageRange = 0;             // 0 all pages, 1 startPage..endPage
    int startPage = 1;
    int endPage = 1000;
    int pageZoom = 100;            // percent
    int openResult = 0;            // 0 "Yes", 1 "No"
    int characterSpace = 100;      // space between characters, pixels
    int useTextBox = 1;
    int autoMerge = 1;
    int delLineBreaks = 0;
    int autoProcessSpaces = 1;
    int delGraphics = 0;
    int delPictures = 0;
    int outputFormat = 0;          // an OutputFormat (settings/output_format.h): 0 .doc
    // Scanned pages (a picture covering the page): recognise the text of those without any, and
    // whether a scan with text keeps its look (1: the scan over its text, where text sits in
    // boxes) or gives way to its text (0).
    int recogniseScans = 1;
    int keepScans = 1;
    std::string ocrLanguages;      // Tesseract's names joined by "+" ("eng+deu"); empty: from the locale
    std::string defaultOwnerPassword;  // at most 1023 characters
    std::string defaultUserPassword;
};

// Every field from the file; a missing file, section or key leaves that field's default.
ConvertSettings loadSettings(const std::string& file);

// Every field, key by key, so other sections ("Tips") and unknown keys survive. The passwords are
// stored in protected form; a password that cannot be protected is not written at all.
// Returns false when the file cannot be written.
bool saveSettings(const std::string& file, const ConvertSettings& settings);

}  // namespace quillmark
