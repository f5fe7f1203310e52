#pragma once
// The summary box of the file list form: a clicked file's path, size and creation time, and from
// the PDF core its version, first-page size, page count and permissions, in four character formats.
// As a side effect a summarised file's page count goes into the settings page's End Page row while
// that page converts all pages.

#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <functional>
#include <string>

#include "summary/file_summary.h"

class QTextEdit;
class QWidget;

namespace quillmark {

class SettingsTreePage;

// The character format of a summary piece, built on the box's default format (face and size kept).
QTextCharFormat summaryCharFormat(SummaryFormat format);

class SummaryPane : public QObject {
    Q_OBJECT
public:
    using DocumentReader = std::function<DocumentSummary(const std::string& path)>;
    using Warning = std::function<void(const QString& text)>;

    // The box and the page outlive the pane; the page may be null (no End Page update).
    SummaryPane(QTextEdit* box, SettingsTreePage* page, QObject* parent = nullptr);

    // Replaces the box's content with the summary of the file. A file the PDF core cannot open
    // without passwords shows "Not a valid pdf file!" and leaves the box at the "PDF Description:"
    // heading.
    void showFileSummary(const std::string& path);
    // Adds what became of the file in the last run that included it (outcomeText's words).
    void showLastRun(const QString& outcome);

    // Where document facts come from (the PDF core by default) and how the warning is shown
    // (a message box by default): replaceable for tests.
    void setDocumentReader(DocumentReader reader) { reader_ = std::move(reader); }
    void setWarning(Warning warning) { warning_ = std::move(warning); }

private:
    void append(const std::vector<SummaryPiece>& pieces);

    QTextEdit* box_;
    SettingsTreePage* page_;
    DocumentReader reader_;
    Warning warning_;
};

}  // namespace quillmark
