#pragma once
// A hyperlink: its text drawn as a link with a hand cursor. A click hands the target to the desktop's
// "open" verb; success marks the link visited, failure beeps and shows "Unable to open hyperlink:"
// with the reason for the result. Results follow the shell's convention: above 32 is success.

#include <QLabel>
#include <functional>

namespace quillmark::ui {

class HyperlinkLabel : public QLabel {
    Q_OBJECT
public:
    // Opens the target and reports the result, possibly later (the opener may run asynchronously).
    using Opener = std::function<void(const QString& target, std::function<void(int result)> done)>;
    using Warning = std::function<void(QWidget* parent, const QString& text)>;

    HyperlinkLabel(const QString& text, const QString& target, QWidget* parent = nullptr);

    QString target() const { return target_; }
    bool visited() const { return visited_; }
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    void setWarning(Warning warning) { warning_ = std::move(warning); }

    // What a click does.
    void open();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void finish(int result);
    void updateLook();

    QString target_;
    bool visited_ = false;
    Opener opener_;
    Warning warning_;
};

// "Unable to open hyperlink:\n\n" followed by the reason for the result.
QString hyperlinkFailureText(int result);

// The shell result for an exit status of the desktop opener (xdg-open): 0 opened (33), 1 bad
// arguments (27), 2 no such file (2), 3 no opener found (31), 4 the opener failed (27); -1, the
// opener cannot be started, counts as no associated program (31).
int shellResultForOpenerExit(int exitStatus);

// Runs the desktop opener with the target as its one argument, without a shell, and reports the
// shell result when it has finished.
void openWithDesktop(const QString& target, std::function<void(int result)> done);

}  // namespace quillmark::ui
