// The window of "Compare...".
#include "difference_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "main_dialog_layout.h"

namespace {

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// A pane's caption: the side and its path, the path whole in its tool tip.
QLabel* Caption(const QString& side, const std::string& path, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("%1: %2").arg(side, Local(path)), parent);
    label->setToolTip(Local(path));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(1);  // a long path is cut, not the window widened
    return label;
}

}  // namespace

DifferenceWindow::DifferenceWindow(const dialog::BadPair& pair, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Compare - ") + QString::fromUtf8(QORIN_MAIN_DIALOG_CAPTION));
    setAccessibleName(QStringLiteral("Compare"));
    setSizeGripEnabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    region_ = dialog::ReadDifference(pair);
    QApplication::restoreOverrideCursor();

    message_ = new QLabel(QString::fromUtf8(region_.message.c_str()), this);
    message_->setWordWrap(true);
    message_->setAccessibleName(message_->text());

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const auto pane = [&](dialog::Side side, const QString& name) {
        auto* bytes = new QTextBrowser(this);
        bytes->setFont(fixed);
        bytes->setLineWrapMode(QTextEdit::NoWrap);
        bytes->setAccessibleName(name);
        bytes->setAccessibleDescription(message_->text());
        bytes->setHtml(BytesHtml(side));
        // The 79 characters of a line and the four lines of the region, beside the margins.
        const QFontMetrics metrics(fixed);
        const int margins =
            2 * (bytes->frameWidth() + static_cast<int>(bytes->document()->documentMargin()));
        bytes->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('0')) * 84 + margins,
                              metrics.lineSpacing() * 5 + margins);
        return bytes;
    };
    baseBytes_ = pane(dialog::Side::Base, QStringLiteral("Base bytes"));
    verifyBytes_ = pane(dialog::Side::Verify, QStringLiteral("Verify bytes"));

    auto* panes = new QGridLayout;
    panes->addWidget(Caption(QStringLiteral("Base"), pair.basePath, this), 0, 0);
    panes->addWidget(Caption(QStringLiteral("Verify"), pair.verifyPath, this), 0, 1);
    panes->addWidget(baseBytes_, 1, 0);
    panes->addWidget(verifyBytes_, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addLayout(panes, 1);
    layout->addWidget(buttons);
    baseBytes_->setFocus();
    resize(minimumSizeHint());
}

QString DifferenceWindow::BytesHtml(dialog::Side side) const {
    const QPalette colours = palette();
    const QString marked =
        QStringLiteral("<span style=\"background-color:%1; color:%2; font-weight:bold\">")
            .arg(colours.color(QPalette::Highlight).name(),
                 colours.color(QPalette::HighlightedText).name());
    QString html = QStringLiteral("<pre>");
    for (const dialog::HexLine& line : dialog::HexLines(region_, side)) {
        QString bytes, chars;
        for (int i = 0; i < dialog::kLineBytes; ++i) {
            const dialog::HexCell& cell = line.cells[i];
            if (i > 0)
                bytes += i == dialog::kLineBytes / 2 ? QStringLiteral("  ") : QStringLiteral(" ");
            const QString hex = QString::fromLatin1(dialog::ByteText(cell).c_str());
            const QString shown = QString(QLatin1Char(dialog::ShownChar(cell))).toHtmlEscaped();
            bytes += cell.differs ? marked + hex + QStringLiteral("</span>") : hex;
            chars += cell.differs ? marked + shown + QStringLiteral("</span>") : shown;
        }
        html += QString::fromLatin1(dialog::OffsetText(line.offset).c_str()) +
                QStringLiteral("  ") + bytes + QStringLiteral("  |") + chars +
                QStringLiteral("|\n");
    }
    return html + QStringLiteral("</pre>");
}
