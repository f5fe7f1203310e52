#pragma once
// The splash window of start-up: a borderless picture centred on the screen. It closes after
// 750 ms, or at once on any key press or mouse button press anywhere in the program; that press is
// consumed.

#include <QPixmap>
#include <QWidget>

namespace quillmark {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 750;

    explicit SplashWindow(int showMilliseconds = kShowMilliseconds);
    ~SplashWindow() override;

    // Shows a splash that deletes itself when it closes.
    static SplashWindow* showSplash(int showMilliseconds = kShowMilliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace quillmark
