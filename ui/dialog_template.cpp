// Creating a dialog's controls from its table.
#include "dialog_template.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app_icons.h"

namespace {

// A read-only multi-line edit that keeps the Enter key, so that Enter pressed in the report
// box does not reach the dialog's default button.
class EnterKeepingEdit : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

// Read-only edits show the window's colours, as on the platforms the dialogs come from, so
// that a live field, drawn as a field for input, stands out.
void ShowReadOnlyColour(QWidget* edit, const QWidget* parent) {
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    colours.setColor(QPalette::Text, parent->palette().color(QPalette::WindowText));
    edit->setPalette(colours);
}

QPlainTextEdit* CreateTextEdit(QWidget* parent, ControlKind kind) {
    QPlainTextEdit* edit =
        kind == ControlKind::ReportBox ? new EnterKeepingEdit(parent) : new QPlainTextEdit(parent);
    edit->setReadOnly(true);
    edit->setTabChangesFocus(true);  // Tab goes on to the next control, as in any dialog
    // The report box keeps one problem per row; the help box wraps, so that every line can be
    // read without a sideways scroll bar.
    edit->setLineWrapMode(kind == ControlKind::ReportBox ? QPlainTextEdit::NoWrap
                                                         : QPlainTextEdit::WidgetWidth);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(kind == ControlKind::ReportBox ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
    // The help box's text keeps the colours of text to read.
    if (kind == ControlKind::ReportBox) ShowReadOnlyColour(edit, parent);
    return edit;
}

QLineEdit* CreateField(QWidget* parent, ControlKind kind) {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    if (kind == ControlKind::TimeField) {
        field->setAlignment(Qt::AlignCenter);
        field->setFrame(false);
    }
    ShowReadOnlyColour(field, parent);
    return field;
}

QWidget* CreateControl(QWidget* parent, const ControlTemplate& t) {
    const QString caption = QString::fromUtf8(t.caption);
    switch (t.kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, parent);
            button->setDefault(t.kind == ControlKind::DefaultButton);
            return button;
        }
        case ControlKind::Field:
        case ControlKind::TimeField:
            return CreateField(parent, t.kind);
        case ControlKind::ReportBox:
        case ControlKind::TextBox:
            return CreateTextEdit(parent, t.kind);
        case ControlKind::Label:
        case ControlKind::Text: {
            auto* label = new QLabel(caption, parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment((t.kind == ControlKind::Label ? Qt::AlignRight : Qt::AlignLeft) |
                                Qt::AlignTop);
            label->setWordWrap(t.kind == ControlKind::Text);
            return label;
        }
        case ControlKind::CheckBox:
            return new QCheckBox(caption, parent);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 1000);
            bar->setTextVisible(false);
            return bar;
        }
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(caption, parent);
            box->setAlignment(Qt::AlignHCenter);
            return box;
        }
        case ControlKind::Icon: {
            auto* icon = new QLabel(parent);
            icon->setPixmap(AppIcon().pixmap(32, 32));
            icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return icon;
        }
    }
    return nullptr;
}

}  // namespace

QRect DialogUnits::ToPixels(int left, int top, int width, int height) const {
    // Rounded to the nearest pixel, as dialog templates are converted.
    auto scale = [](int units, int base, int divisor) {
        return (units * base + divisor / 2) / divisor;
    };
    return QRect(scale(left, x, 4), scale(top, y, 8), scale(width, x, 4), scale(height, y, 8));
}

DialogUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogUnits{(alphabet / 26 + 1) / 2, metrics.height()};
}

void BuildFromTemplate(QDialog* dialog, int width, int height,
                       std::span<const ControlTemplate> controls) {
    const DialogUnits units = BaseUnitsOf(dialog->font());
    dialog->setFixedSize(units.ToPixels(0, 0, width, height).size());
    QWidget* previousTabStop = nullptr;
    QLabel* previousLabel = nullptr;  // the label of the row before, which names this control
    for (const ControlTemplate& t : controls) {
        QWidget* control = CreateControl(dialog, t);
        if (previousLabel != nullptr && t.number != kNoNumber) previousLabel->setBuddy(control);
        previousLabel = t.kind == ControlKind::Label ? static_cast<QLabel*>(control) : nullptr;
        if (t.number != kNoNumber) control->setObjectName(QString::number(t.number));
        control->setGeometry(units.ToPixels(t.x, t.y, t.width, t.height));
        if (t.kind == ControlKind::GroupBox) control->lower();  // never over what it frames
        if (t.tabStop) {
            control->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, control);
            previousTabStop = control;
        } else if (control->focusPolicy() != Qt::NoFocus) {
            control->setFocusPolicy(Qt::ClickFocus);
        }
    }
}
