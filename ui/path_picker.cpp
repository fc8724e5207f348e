// Picking a file, a folder or a disk with one dialog.
#include "path_picker.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <string>
#include <vector>

#include "dialog_host.h"
#include "path_rules.h"

namespace {

// The child of `dialog` named `name`, or else its first child of type T: Qt's file dialog has
// one name box and one button box, whatever a Qt calls them.
template <typename T>
T* NamedOrOnlyChild(const QFileDialog* dialog, const char* name) {
    if (T* named = dialog->findChild<T*>(QString::fromUtf8(name))) return named;
    return dialog->findChild<T*>();
}

// The folder to open first: the target's folder, or the folder of the file it names, or the
// home folder when it names nothing that exists.
QString StartFolderOf(const QString& currentPath) {
    const QFileInfo current(currentPath);
    if (!currentPath.isEmpty() && current.isDir()) return current.absoluteFilePath();
    if (!currentPath.isEmpty() && current.exists()) return current.absolutePath();
    return QDir::homePath();
}

}  // namespace

PathPickerDialog::PathPickerDialog(QWidget* parent, const QString& title,
                                   const QString& currentPath, const FileDialogChildNames& names)
    : QFileDialog(parent, title) {
    // Must come before any lookup of the dialog's children, which the native dialog lacks.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly);  // the program changes nothing on disk
    setFileMode(QFileDialog::ExistingFile);
    // Block and character devices are listed with the files: a disk can be picked as its
    // device (/dev/sdb) and read whole.
    setFilter(filter() | QDir::System);
    setDirectory(StartFolderOf(currentPath));

    for (const char* name : {names.nameLabel, names.typeLabel, names.typeList}) {
        if (QWidget* child = findChild<QWidget*>(QString::fromUtf8(name))) child->hide();
    }
    // Looked up before the folder field, the picker's own line edit, is added.
    m_nameEdit = NamedOrOnlyChild<QLineEdit>(this, names.nameEdit);
    if (m_nameEdit != nullptr) m_nameEdit->hide();
    m_model = findChild<QFileSystemModel*>();
    PutFolderFieldOnTop();
    ReplaceOpenButton(names.buttonBox);

    // The folder opened first is shown at once; rootPathChanged, unlike directoryEntered,
    // follows every later change of folder. The hidden name box keeps the last chosen name
    // across a change, so it is cleared there.
    m_folderField->setText(QDir::toNativeSeparators(m_model->rootPath()));
    connect(m_model, &QFileSystemModel::rootPathChanged, this, [this](const QString& folder) {
        m_folderField->setText(QDir::toNativeSeparators(folder));
        if (m_nameEdit != nullptr) m_nameEdit->clear();
    });
}

void PathPickerDialog::PutFolderFieldOnTop() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    while (grid->count() > 0) {
        Placed p{nullptr, 0, 0, 0, 0};
        grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(0);
        placed.push_back(p);
    }
    for (const Placed& p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);

    // A location that can be typed (Ctrl+L goes there, as in a file manager): Enter opens a
    // folder, or picks a file or device.
    m_folderField = new QLineEdit(this);
    m_folderField->setObjectName(QString::number(dialog::kPickerFolderField));
    m_folderField->installEventFilter(this);
    grid->addWidget(m_folderField, 0, 0, 1, grid->columnCount());
    auto* toLocation = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(toLocation, &QShortcut::activated, this, [this] {
        m_folderField->setFocus(Qt::ShortcutFocusReason);
        m_folderField->selectAll();
    });
}

bool PathPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_folderField || event->type() != QEvent::KeyPress) {
        return QFileDialog::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QFileDialog::eventFilter(watched, event);
    const QString typed = m_folderField->text().trimmed();
    const QFileInfo place(typed);
    if (!typed.isEmpty() && place.isDir()) {
        setDirectory(place.absoluteFilePath());
    } else {
        Pick(QDir::toNativeSeparators(typed));
    }
    return true;  // never the default button's
}

void PathPickerDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    // The focus starts in the list of the open folder, not on a button.
    for (const char* name : {"listView", "treeView"}) {
        auto* view = findChild<QAbstractItemView*>(QString::fromUtf8(name));
        if (view != nullptr && view->isVisible()) {
            view->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void PathPickerDialog::ReplaceOpenButton(const char* buttonBoxName) {
    // The stock Open button is disabled while no file is chosen, and comes back when hidden;
    // a button of our own with the accept role reaches accept() in every case.
    auto* buttons = NamedOrOnlyChild<QDialogButtonBox>(this, buttonBoxName);
    if (buttons == nullptr) return;  // the stock button still picks a chosen file
    if (QPushButton* stock = buttons->button(QDialogButtonBox::Open)) {
        buttons->removeButton(stock);
        delete stock;
    }
    QPushButton* open = buttons->addButton(tr("&Open"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("openButton"));
    open->setDefault(true);
}

void PathPickerDialog::accept() {
    const QString folder = m_model->rootPath();
    // The file chosen in the list (selected, or double-clicked); none picks the open folder.
    const QString chosen = selectedFiles().value(0);
    switch (
        dialog::ConfirmationOf(!folder.isEmpty(), !chosen.isEmpty(), QFileInfo(chosen).isDir())) {
        case dialog::Confirmation::Nothing:  // a place with no file-system path
            return;
        case dialog::Confirmation::EnterFolder:
            setDirectory(chosen);
            return;
        case dialog::Confirmation::PickFolder:
        case dialog::Confirmation::PickFile:
            break;
    }
    Pick(QDir::toNativeSeparators(chosen.isEmpty() ? folder : chosen));
}

void PathPickerDialog::Pick(const QString& picked) {
    // An unusable pick is refused here, over the picker, which stays open for another.
    if (std::string why; !dialog::MayPick(QFile::encodeName(picked).constData(), &why)) {
        QMessageBox::warning(this, windowTitle(), QString::fromLocal8Bit(why.c_str()));
        return;
    }
    m_pickedPath = picked;
    QDialog::accept();  // the picked path is ours; the file dialog's own checks do not apply
}

QString PickPath(QWidget* parent, dialog::PathTarget target) {
    PathPickerDialog picker(parent, QString::fromUtf8(dialog::PickerTitle(target)),
                            QFile::decodeName(dialog::TargetBuffer(target)));
    picker.exec();
    return picker.pickedPath();
}
