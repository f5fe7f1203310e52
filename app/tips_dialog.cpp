/*
 * Shows tips from a TipReader in a white framed area under a painted header. The constructor
 * builds the widgets, opens the reader and shows the first tip; each press of Next advances the
 * reader and copies its current tip into the label. The check box writes to the reader on every
 * toggle, but that state is saved only when the dialog is accepted. Both ways of closing end in
 * done, which closes the reader.
 */
#include "app/tips_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>


namespace quillmark {

namespace {

// The white picture area: a light bulb at the top left and "Did you know..." beside it, centred
// on the bulb's height.
class TipHeader : public QWidget {
public:
    // The bulb's 40 pixels plus a margin of 4 above and below give a height of 48.
    explicit TipHeader(QWidget* parent) : QWidget(parent) { setFixedHeight(kBulb + 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        drawBulb(p, QRectF(4, 4, kBulb, kBulb));
        QFont font = this->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.6);
        p.setFont(font);
        p.setPen(Qt::black);
        // The text starts at x = 54, 10 pixels right of the bulb's box (4 + 40 = 44), and its area
        // ends 4 pixels before the right edge.
        p.drawText(QRectF(kBulb + 14, 4, width() - kBulb - 18, kBulb), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Did you know..."));
    }

private:
    static constexpr int kBulb = 40;

    // Sizes are fractions of the box's width, so the bulb scales with a square box. For a width of
    // 40 the glass is 28 across, and the three rings of the base, each 2.8 high, end 38 below the
    // top, inside the box.
    static void drawBulb(QPainter& p, const QRectF& box) {
        double w = box.width();
        QRectF glass(box.left() + w * 0.15, box.top(), w * 0.7, w * 0.7);
        QRadialGradient light(glass.center() - QPointF(w * 0.1, w * 0.1), w * 0.45);
        light.setColorAt(0, QColor(255, 255, 210));
        light.setColorAt(1, QColor(250, 210, 40));
        p.setPen(QPen(QColor(150, 110, 0), 1.2));
        p.setBrush(light);
        QPainterPath bulb;
        bulb.addEllipse(glass);
        // The neck begins above the bottom of the glass (4.8 pixels for a width of 40) so that the
        // two shapes overlap; simplified() then merges them into one outline with no line between
        // them.
        QRectF neck(box.left() + w * 0.33, glass.bottom() - w * 0.12, w * 0.34, w * 0.16);
        bulb.addRect(neck);
        p.drawPath(bulb.simplified());
        p.setBrush(QColor(160, 160, 160));
        p.setPen(QPen(QColor(90, 90, 90), 1));
        for (int i = 0; i < 3; ++i) {
            p.drawRoundedRect(QRectF(neck.left(), neck.bottom() + i * w * 0.07, neck.width(), w * 0.07), 1.5, 1.5);
        }
        p.setPen(QPen(QColor(200, 140, 0), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(glass.center().x() - w * 0.09, neck.top()),
                                  QPointF(glass.center().x() - w * 0.05, glass.center().y()),
                                  QPointF(glass.center().x() + w * 0.05, glass.center().y()),
                                  QPointF(glass.center().x() + w * 0.09, neck.top())}));
    }
};

void messageBoxWarning(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("Tip of the Day"), text, QMessageBox::Ok);
}

}  // namespace

TipsDialog::TipsDialog(const std::string& settingsFile, const std::string& tipsFile, QWidget* parent,
                       Warning warning)
    : QDialog(parent),
      reader_(std::make_unique<TipReader>(settingsFile, tipsFile)),
      warning_(warning ? std::move(warning) : Warning(messageBoxWarning)) {
    setWindowTitle(QStringLiteral("Tip of the Day"));

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A plain child widget does not fill its own background; without this the white palette would
    // not show behind the tip.
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    frame->setPalette(white);
    tip_ = new QLabel(frame);
    tip_->setWordWrap(true);
    tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps the label from guessing at rich text, so a tip containing angle brackets appears as
    // written.
    tip_->setTextFormat(Qt::PlainText);
    tip_->setMinimumSize(340, 110);
    tip_->setContentsMargins(8, 4, 8, 8);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(new TipHeader(frame));
    frameLayout->addWidget(tip_, 1);

    startup_ = new QCheckBox(QStringLiteral("&Show Tips on StartUp"), this);
    next_ = new QPushButton(QStringLiteral("&Next Tip"), this);
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startup_);
    buttons->addStretch(1);
    buttons->addWidget(next_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);

    // The reader has to be open before its tip and its start-up setting are copied into the
    // widgets.
    TipReader::Status status = reader_->open();
    tip_->setText(QString::fromStdString(reader_->tip()));
    // Set before toggled is connected, so that loading the stored value is not passed back to the
    // reader as a user's change.
    startup_->setChecked(reader_->showAtStartup() != 0);
    next_->setEnabled(status != TipReader::Status::MissingFile);
    connect(startup_, &QCheckBox::toggled, this, [this](bool on) { reader_->setShowAtStartup(on ? 1 : 0); });
    connect(next_, &QPushButton::clicked, this, &TipsDialog::showNextTip);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because the default warning blocks until it is dismissed; by then the widgets are
    // filled and connected.
    report(status);
}

QString TipsDialog::tipText() const { return tip_->text(); }

void TipsDialog::showNextTip() {
    TipReader::Status status = reader_->nextTip();
    tip_->setText(QString::fromStdString(reader_->tip()));
    report(status);
}

// Only Trouble raises the warning. A missing file is not announced here; it shows in the disabled
// Next button.
void TipsDialog::report(TipReader::Status status) {
    if (status == TipReader::Status::Trouble) warning_(this, QString::fromUtf8(kTipsTroubleText));
}

// QDialog's accept and reject both arrive here, so the reader is closed whichever way the user
// leaves the dialog.
void TipsDialog::done(int result) {
    // Close stores the check box; Close and Escape alike store where reading stopped.
    if (result == QDialog::Accepted) reader_->saveShowAtStartup();
    reader_->close();
    QDialog::done(result);
}

}  // namespace quillmark
