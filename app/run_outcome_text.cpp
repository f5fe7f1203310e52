/*
 * Turns run results into display text and row marks. Single files are described from their
 * FileReport, the whole run from its RunTally, and neither function changes any state.
 */
#include "app/run_outcome_text.h"

#include <QFile>
#include <QStringList>
#include <string_view>

#include "app/run_controller.h"

namespace quillmark {

namespace {

QString fromNative(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

}  // namespace

QString outcomeText(const FileReport& report) {
    if (report.result == FileResult::Converted) return QStringLiteral("Converted: ") + fromNative(report.outputPath);
    QString kind = QString::fromLatin1(fileResultKind(report.result));
    // Kind names are lower case, so "skipped" becomes "Skipped"; the name must not be empty.
    kind[0] = kind[0].toUpper();
    return kind + QStringLiteral(": ") + fromNative(report.reason);
}

// Groups by kind name just as tallyOf does, so the row marks agree with the counts in runEndText;
// a kind not named here is marked Failed.
ui::StatusMark outcomeMark(FileResult result) {
    const std::string_view kind = fileResultKind(result);
    if (kind == "converted") return ui::StatusMark::Done;
    if (kind == "skipped") return ui::StatusMark::Passed;
    if (kind == "stopped") return ui::StatusMark::Halted;
    return ui::StatusMark::Failed;
}

QString runEndText(const RunTally& tally) {
    QString text = QStringLiteral("Convert %1: %2 of %3 file%4 converted")
                       .arg(tally.stopRequested ? QStringLiteral("stopped") : QStringLiteral("finished"))
                       .arg(tally.converted)
                       .arg(tally.files)
                       .arg(tally.files == 1 ? QString() : QStringLiteral("s"));
    // The order here is the order in the sentence. With one file, converted, nothing is appended:
    // "Convert finished: 1 of 1 file converted."
    const struct {
        int count;
        const char* word;
    } others[] = {{tally.failed, "failed"}, {tally.skipped, "skipped"}, {tally.stopped, "stopped"}};
    for (const auto& other : others) {
        if (other.count > 0) text += QStringLiteral(", %1 %2").arg(other.count).arg(QLatin1String(other.word));
    }
    return text + QLatin1Char('.');
}

}  // namespace quillmark
