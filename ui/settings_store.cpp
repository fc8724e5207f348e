// Reading and writing the dialog's settings with QSettings.
#include "settings_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <memory>

#include "settings_names.h"

namespace {

std::unique_ptr<QSettings> OpenGroup() {
    auto store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QString::fromUtf8(dialog::kSettingsOrganisation),
                                             QCoreApplication::applicationName());
    store->beginGroup(QString::fromUtf8(dialog::kSettingsGroup));
    return store;
}

}  // namespace

void BindSettingsStore() {
    QCoreApplication::setOrganizationName(QString::fromUtf8(dialog::kSettingsOrganisation));
}

bool ReadStoredSetting(const char* name, std::string* value) {
    const auto store = OpenGroup();
    const QString key = QString::fromUtf8(name);
    if (!store->contains(key)) return false;
    *value = QFile::encodeName(store->value(key).toString()).toStdString();
    return true;
}

void WriteStoredSetting(const char* name, const char* value) {
    const auto store = OpenGroup();
    store->setValue(QString::fromUtf8(name), QFile::decodeName(value));
    store->sync();
}
