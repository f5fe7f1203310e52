/*
 * Shows a small frameless window with a picture painted once in memory, centred on the primary
 * screen. A timer closes it after the given time, and a key or mouse press anywhere in the
 * application closes it sooner. Closing also deletes the window, so it must be created with new,
 * and the pointer from showSplash() must not be used after that.
 */
#include "app/splash_window.h"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "app/converter_app.h"
#include "app/window_colors.h"

namespace quillmark {

namespace {

QPixmap splashPicture() {
    QPixmap picture(420, 240);
    QPainter painter(&picture);
    QLinearGradient fill(0, 0, 0, picture.height());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, kWindowBackground);
    painter.fillRect(picture.rect(), fill);
    painter.setPen(QColor(0, 0, 192));
    QFont title = painter.font();
    title.setPixelSize(26);
    title.setBold(true);
    painter.setFont(title);
    // The two texts are centred in shifted areas of the 240 pixel high picture: the title in the
    // upper 190, around 95, and the line below it in the area from 70 down, around 155.
    painter.drawText(picture.rect().adjusted(0, 0, 0, -50), Qt::AlignCenter, QString::fromLatin1(kProgramTitle));
    QFont line = painter.font();
    line.setPixelSize(15);
    line.setBold(false);
    painter.setFont(line);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect().adjusted(0, 70, 0, 0), Qt::AlignCenter, QStringLiteral("PDF to Word, in batches"));
    painter.setPen(QColor(0, 0, 192));
    // A one pixel outline reaches one pixel beyond the rectangle's width and height, so without
    // the -1 its right and bottom edges would fall outside the picture.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

}  // namespace

SplashWindow::SplashWindow(int showMilliseconds)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(splashPicture()) {
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(picture_.size());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // On a 1920 by 1080 screen at the origin the centres are (959, 539) and (209, 119), which
        // puts the window at (750, 420).
        move(screen->geometry().center() - rect().center());
    }
    // A filter on the application object sees events meant for other windows too, so the splash
    // reacts without having the focus.
    qApp->installEventFilter(this);
    // With this as its context, the timer does not fire if the window has already been deleted.
    QTimer::singleShot(showMilliseconds, this, &QWidget::close);
}

SplashWindow::~SplashWindow() = default;

SplashWindow* SplashWindow::showSplash(int showMilliseconds) {
    auto* splash = new SplashWindow(showMilliseconds);
    splash->show();
    return splash;
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
            // Deletion after close() is deferred, so the filter can still be called on a hidden
            // splash; such presses must pass through. The press that closes it is swallowed and
            // does not reach its target.
            if (isVisible()) {
                close();
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

}  // namespace quillmark
