/*
 * Fills a text box with formatted facts about one file. showFileSummary clears the box, appends
 * the head built from the file's facts, then asks the replaceable reader for the document's facts
 * and appends those, or warns and stops. showLastRun only adds to what is already there, so it has
 * to come after showFileSummary. Text enters the box through append, which gives each piece its
 * own character format.
 */
#include "app/summary_pane.h"

#include <QMessageBox>
#include <QTextCursor>
#include <QTextEdit>

#include "app/settings_tree_page.h"

namespace quillmark {

QTextCharFormat summaryCharFormat(SummaryFormat format) {
    QTextCharFormat result;
    switch (format) {
    case SummaryFormat::Title:
        result.setFontWeight(QFont::Bold);
        result.setForeground(QColor(0, 0, 192));
        break;
    case SummaryFormat::FirstHeading:
    case SummaryFormat::Heading:
        result.setFontWeight(QFont::Bold);
        result.setFontUnderline(true);
        result.setForeground(Qt::black);
        break;
    case SummaryFormat::Plain:
        result.setFontWeight(QFont::Normal);
        result.setFontUnderline(false);
        result.setForeground(Qt::black);
        break;
    }
    return result;
}

SummaryPane::SummaryPane(QTextEdit* box, SettingsTreePage* page, QObject* parent)
    : QObject(parent), box_(box), page_(page), reader_([](const std::string& path) { return readDocumentSummary(path); }) {
    // Value lines start with a tab: half an inch, as in a word processor.
    box_->setTabStopDistance(box_->logicalDpiX() / 2.0);
    // The parent window is looked up when the warning is shown, so a box placed in its window
    // after construction still gets the right parent.
    warning_ = [this](const QString& text) {
        QMessageBox::warning(box_ ? box_->window() : nullptr, QStringLiteral("Quillmark"), text, QMessageBox::Ok);
    };
}

void SummaryPane::append(const std::vector<SummaryPiece>& pieces) {
    QTextCursor cursor(box_->document());
    for (const SummaryPiece& piece : pieces) {
        // A new cursor stands at the start of the document; without this move the pieces would go
        // in front of the existing text.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString::fromStdString(piece.text), summaryCharFormat(piece.format));
    }
}

void SummaryPane::showFileSummary(const std::string& path) {
    FileFacts file = readFileFacts(path);
    box_->clear();
    append(fileSummaryHead(file));

    DocumentSummary document = reader_(file.longPath);
    if (!document.valid) {
        warning_(QStringLiteral("Not a valid pdf file!"));
        return;
    }
    // Reached only for a valid document, so an unreadable file leaves the End Page row as it was.
    if (page_ && page_->showsAllPages()) page_->setEndPageText(document.pageCount);
    append(documentSummaryBody(document));
}

}  // namespace quillmark

namespace quillmark {

void SummaryPane::showLastRun(const QString& outcome) {
    // The permissions' last line has no line end; the head of a file that did not open has one.
    const QString shown = box_->toPlainText();
    // An empty box gets no line end either, or the heading would start on its second line.
    const std::string lineEnd = shown.isEmpty() || shown.endsWith(QLatin1Char('\n')) ? "" : "\n";
    append({{SummaryFormat::Plain, lineEnd},
            {SummaryFormat::Heading, "Last Run:\n"},
            {SummaryFormat::Plain, "\t" + outcome.toStdString()}});
}

}  // namespace quillmark
