// The path picker: one modal dialog that picks a single file, a folder or a whole disk (a
// mount point or "/") for the Base Path or the Verify Path.
#pragma once

#include <QFileDialog>

#include "path_rules.h"

class QFileSystemModel;
class QLineEdit;

// The object names of the children of Qt's own file dialog that the picker hides or takes
// over. They are Qt's private names: a Qt that names them otherwise leaves a label or the
// type list visible, and the picker finds the name box and the buttons by their type.
struct FileDialogChildNames {
    const char* nameLabel = "fileNameLabel";
    const char* nameEdit = "fileNameEdit";
    const char* typeLabel = "fileTypeLabel";
    const char* typeList = "fileTypeCombo";
    const char* buttonBox = "buttonBox";
};

// A non-native file dialog without its file-name box and file-type list, with field 1042 on
// top showing the open folder, where a location can be typed (Ctrl+L), and devices listed as
// files. Confirming with no file chosen picks the open folder; with a
// file chosen, or on a double-click of a file, it picks the file.
class PathPickerDialog : public QFileDialog {
  public:
    PathPickerDialog(QWidget* parent, const QString& title, const QString& currentPath,
                     const FileDialogChildNames& names = {});

    // The picked path in native form; empty until a confirmation picked one.
    const QString& pickedPath() const { return m_pickedPath; }

    void accept() override;

  protected:
    // Enter in field 1042 opens the folder typed there, or picks the file or device.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Takes `picked` when it passes the checks of every offered path, and ends the picker;
    // otherwise says why and stays open.
    void Pick(const QString& picked);
    void PutFolderFieldOnTop();
    void ReplaceOpenButton(const char* buttonBoxName);

    QFileSystemModel* m_model = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_folderField = nullptr;
    QString m_pickedPath;
};

// Lets the user pick a path for `target` in a picker over `parent`, starting from the target's
// current path. The picked path, in native form and through the checks of every offered path;
// empty when nothing was picked.
QString PickPath(QWidget* parent, dialog::PathTarget target);
