/*
 * Turns a click on a label into a request to the desktop opener and shows the outcome. A
 * left-button release inside the label calls open(), which hands the target and a callback to the
 * replaceable opener; the default one starts xdg-open and translates its exit status to a shell
 * result. finish() gets that result: above 32 it marks the link visited and recolours it,
 * otherwise it passes the failure text to the replaceable warning. The answer can arrive after the
 * label is gone, so the callback holds the label through a QPointer and does nothing once that is
 * null.
 */
#include "ui/hyperlink_label.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>

namespace quillmark::ui {

namespace {

QString failureReason(int result) {
    switch (result) {
    case 0: return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred. ");
    case 27: return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.");
    case 31: return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    // Also reached by exit statuses that shellResultForOpenerExit() passes through: 7 reads
    // "Unknown Error (7) occurred."
    default: return QStringLiteral("Unknown Error (%1) occurred.").arg(result);
    }
}

void warningBox(QWidget* parent, const QString& text) {
    QApplication::beep();
    QMessageBox::warning(parent, QStringLiteral("Quillmark"), text, QMessageBox::Ok);
}

}  // namespace

QString hyperlinkFailureText(int result) { return QStringLiteral("Unable to open hyperlink:\n\n") + failureReason(result); }

int shellResultForOpenerExit(int exitStatus) {
    switch (exitStatus) {
    case 0: return 33;
    case 1: return 27;
    case 2: return 2;
    case 3: return 31;
    case 4: return 27;
    case -1: return 31;
    default: return exitStatus;
    }
}

void openWithDesktop(const QString& target, std::function<void(int result)> done) {
    // Owned by the application, not by the link, so closing the dialog neither kills the opener
    // nor loses its answer.
    auto* process = new QProcess(qApp);
    // Shared, because each connection below holds its own copy of report; with one flag between
    // them done runs at most once.
    auto finished = std::make_shared<bool>(false);
    auto report = [process, done, finished](int status) {
        if (*finished) return;
        *finished = true;
        // Deferred, since report runs inside a signal of this very process object.
        process->deleteLater();
        done(shellResultForOpenerExit(status));
    };
    QObject::connect(process, &QProcess::finished, process, [report](int code, QProcess::ExitStatus how) {
        report(how == QProcess::NormalExit ? code : 4);  // an opener that crashed failed
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [report](QProcess::ProcessError error) {
        // A process that fails to start never emits finished, so it is reported here. A crash does
        // emit it and is left to the handler above.
        if (error == QProcess::FailedToStart) report(-1);
    });
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({target});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
}

HyperlinkLabel::HyperlinkLabel(const QString& text, const QString& target, QWidget* parent)
    : QLabel(text, parent), target_(target), opener_(openWithDesktop), warning_(warningBox) {
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    setToolTip(target);
    updateLook();
}

void HyperlinkLabel::updateLook() {
    QFont font = this->font();
    font.setUnderline(true);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, visited_ ? QColor(128, 0, 128) : QColor(0, 0, 238));
    setPalette(palette);
    update();
}

// Accepting the press makes this label the receiver of the matching release; QLabel would let it
// pass on to the parent.
void HyperlinkLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Dragging off the label before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void HyperlinkLabel::open() {
    QPointer<HyperlinkLabel> self(this);
    opener_(target_, [self](int result) {
        if (self) self->finish(result);
    });
}

void HyperlinkLabel::finish(int result) {
    if (result > 32) {
        visited_ = true;
        updateLook();
        return;
    }
    warning_(this, hyperlinkFailureText(result));
}

}  // namespace quillmark::ui
