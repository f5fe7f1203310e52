/*
 * Builds a small modal box without a frame: a painted picture strip on top, then a rule, the
 * product texts and two links. The constructor creates each child widget and lays it out, and
 * keeps pointers to the two link labels for the accessors. The picture and the plain labels let
 * the mouse through, so a press on them lands on the dialog and closes it, while the links take
 * their own clicks. The mouse and the closing keys both end the dialog through accept().
 */
#include "app/about_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/hyperlink_label.h"

namespace quillmark {

namespace {

const QString kProductTitle = QStringLiteral("Marrowfield - Quillmark 2.1");
const QColor kAboutBlue(207, 234, 254);

// The product picture across the top: a page turning into a document, with the product name.
class ProductPicture : public QWidget {
public:
    explicit ProductPicture(QWidget* parent) : QWidget(parent) {
        setFixedHeight(96);
        setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks close the box like the background
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, width(), height());
        sky.setColorAt(0, QColor(28, 64, 140));
        sky.setColorAt(1, QColor(70, 140, 220));
        p.fillRect(rect(), sky);

        // Draws one sheet, 46 wide and 60 high, with its top right corner folded, at the given top
        // left point. It leaves its own pen, brush and font set on the shared painter, so code
        // after a call must set what it needs.
        auto page = [&](QPointF at, const QColor& fold, const QString& mark) {
            // With at = (18, 18) the corners are (18, 18), (52, 18), (64, 30), (64, 78) and (18,
            // 78).
            QPolygonF sheet({at, at + QPointF(34, 0), at + QPointF(46, 12), at + QPointF(46, 60), at + QPointF(0, 60)});
            p.setPen(QPen(QColor(30, 30, 30), 1));
            p.setBrush(Qt::white);
            p.drawPolygon(sheet);
            p.setBrush(fold);
            p.drawPolygon(QPolygonF({at + QPointF(34, 0), at + QPointF(46, 12), at + QPointF(34, 12)}));
            p.setPen(QPen(QColor(150, 150, 150), 2));
            for (int line = 0; line < 4; ++line) {
                // The text rules lie 22, 30, 38 and 46 below the top; the second and fourth end at
                // 31 instead of 39, like uneven lines of text.
                p.drawLine(at + QPointF(7, 22 + line * 8), at + QPointF(39 - (line % 2) * 8, 22 + line * 8));
            }
            QFont font = this->font();
            font.setBold(true);
            font.setPixelSize(10);
            p.setFont(font);
            p.setPen(fold.darker(150));
            p.drawText(QRectF(at.x(), at.y() + 2, 34, 14), Qt::AlignCenter, mark);
        };
        page(QPointF(18, 18), QColor(220, 60, 50), QStringLiteral("PDF"));
        // The arrow runs from x 72 to 92, in the gap between the first sheet, which ends at 64,
        // and the second, which starts at 100.
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(QPointF(72, 48), QPointF(92, 48));
        p.drawLine(QPointF(86, 42), QPointF(92, 48));
        p.drawLine(QPointF(86, 54), QPointF(92, 48));
        page(QPointF(100, 18), QColor(50, 100, 210), QStringLiteral("DOC"));

        QFont title = font();
        title.setBold(true);
        title.setPixelSize(30);
        p.setFont(title);
        p.setPen(Qt::white);
        // Starting at 162 with a width of width() - 170 leaves 8 pixels free at the right edge.
        p.drawText(QRectF(162, 14, width() - 170, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillmark"));
        QFont line = font();
        line.setPixelSize(13);
        p.setFont(line);
        p.drawText(QRectF(164, 54, width() - 170, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("PDF to Word, page by page"));
    }
};

}  // namespace

AboutDialog::AboutDialog(const WebAddresses& addresses, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(kProductTitle);
    setModal(true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kAboutBlue);
    setPalette(palette);
    // 251 by 171 dialog units of an 8-point dialog font.
    setFixedSize(376, 278);

    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    auto* title = new QLabel(kProductTitle, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* notice = new QLabel(
        QStringLiteral("Converts PDF files into Word documents, in batches. Copyright \u00A9 Marrowfield."),
        this);
    notice->setWordWrap(true);
    // The site label gets the same string twice; the support label gets the bare address and the
    // link that supportMailLink builds from it.
    site_ = new ui::HyperlinkLabel(QString::fromStdString(addresses.siteAddress),
                                   QString::fromStdString(addresses.siteAddress), this);
    support_ = new ui::HyperlinkLabel(QString::fromStdString(addresses.supportMailAddress),
                                      QString::fromStdString(supportMailLink(addresses)), this);
    for (QLabel* label : {title, notice}) label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* links = new QGridLayout;
    links->setHorizontalSpacing(10);
    auto* website = new QLabel(QStringLiteral("Website:"), this);
    auto* supportLabel = new QLabel(QStringLiteral("Support:"), this);
    website->setAttribute(Qt::WA_TransparentForMouseEvents);
    supportLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    links->addWidget(website, 0, 0);
    links->addWidget(site_, 0, 1);
    links->addWidget(supportLabel, 1, 0);
    links->addWidget(support_, 1, 1);
    links->setColumnStretch(1, 1);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(14, 8, 14, 12);
    text->setSpacing(6);
    text->addWidget(title);
    text->addWidget(notice);
    // The stretch takes the spare height, which keeps the links at the bottom.
    text->addStretch(1);
    text->addLayout(links);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new ProductPicture(this));
    layout->addWidget(line);
    layout->addLayout(text, 1);
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

// Escape is taken here because QDialog would answer it with reject(); this way each closing key
// gives the same result as a click.
void AboutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quillmark
