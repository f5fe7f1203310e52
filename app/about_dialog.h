#pragma once
// The about box: the product picture, "Marrowfield - Quillmark 2.1", a notice line and links to the
// web site and the support address, on light blue. A click anywhere on its background, Enter or
// Escape closes it.

#include <QDialog>

#include "app/settings/web_addresses.h"

namespace quillmark {

namespace ui {
class HyperlinkLabel;
}

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const WebAddresses& addresses, QWidget* parent = nullptr);

    ui::HyperlinkLabel* siteLink() const { return site_; }
    ui::HyperlinkLabel* supportLink() const { return support_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ui::HyperlinkLabel* site_;
    ui::HyperlinkLabel* support_;
};

}  // namespace quillmark
