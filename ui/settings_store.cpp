// Reading and writing the remembered paths.
#include "settings_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <cstring>
#include <memory>

#include "verify_state.h"

namespace {

constexpr char kOrganisation[] = "Halvik Software";
constexpr char kGroup[] = "Qorin";
constexpr char kBaseKey[] = "F1";
constexpr char kVerifyKey[] = "F2";

// The store of this executable: on Linux the file "Halvik Software/<name>.conf" in the user's
// configuration folder, on Windows the registry key of the same names.
std::unique_ptr<QSettings> OpenGroup() {
    auto store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QString::fromUtf8(kOrganisation),
                                             QCoreApplication::applicationName());
    store->beginGroup(QString::fromUtf8(kGroup));
    return store;
}

void LoadPath(QSettings& store, const char* key, char* path) {
    path[0] = '\0';
    const QString name = QString::fromUtf8(key);
    if (!store.contains(name)) {
        store.setValue(name, QString());  // the group exists from the first start on
        return;
    }
    const QByteArray bytes = QFile::encodeName(store.value(name).toString());
    if (bytes.size() >= kPathCapacity || bytes.contains('\0')) return;
    std::memcpy(path, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
}

}  // namespace

void BindSettingsStore() {
    QCoreApplication::setOrganizationName(QString::fromUtf8(kOrganisation));
}

void LoadPaths() {
    const auto store = OpenGroup();
    VerifyState& s = verifyState();
    LoadPath(*store, kBaseKey, s.basePath);
    LoadPath(*store, kVerifyKey, s.verifyPath);
}

void SavePaths() {
    const auto store = OpenGroup();
    const VerifyState& s = verifyState();
    store->setValue(QString::fromUtf8(kBaseKey), QFile::decodeName(s.basePath));
    store->setValue(QString::fromUtf8(kVerifyKey), QFile::decodeName(s.verifyPath));
    store->sync();
}
