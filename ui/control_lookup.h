// Finding a dialog's control by its number: every control carries its number as objectName.
#pragma once

#include <QString>
#include <QWidget>

// The child of `dialog` with control number `number`, or null when there is none of type T.
template <typename T = QWidget>
T* ControlByNumber(const QWidget* dialog, int number) {
    return dialog->findChild<T*>(QString::number(number));
}
