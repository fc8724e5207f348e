// "Compare...": the first differing region of a bad pair of files in hex side by side, the
// bytes that differ marked (in the theme's highlight colours, and bold, so that no colour is
// needed to see them).
#pragma once

#include <QDialog>

#include "difference_view.h"

class QLabel;
class QTextBrowser;

class DifferenceWindow final : public QDialog {
  public:
    // Reads both files again (read-only) as it opens.
    DifferenceWindow(const dialog::BadPair& pair, QWidget* parent);

    const dialog::DifferenceRegion& Region() const { return region_; }
    QLabel& Message() { return *message_; }
    QTextBrowser& Bytes(dialog::Side side) {
        return side == dialog::Side::Base ? *baseBytes_ : *verifyBytes_;
    }

  private:
    QString BytesHtml(dialog::Side side) const;

    dialog::DifferenceRegion region_;
    QLabel* message_;
    QTextBrowser* baseBytes_;
    QTextBrowser* verifyBytes_;
};
