// Reading a path out of dropped or copied data.
#include "offered_path.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <string>

#include "path_rules.h"

QString OfferedPath(const QMimeData* data) {
    if (data == nullptr) return QString();
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (urls.size() != 1 || !urls.first().isLocalFile()) return QString();
        return QDir::toNativeSeparators(urls.first().toLocalFile());
    }
    if (!data->hasText()) return QString();
    const QString text = data->text().trimmed();
    if (text.startsWith(QStringLiteral("file://")) && !text.contains(QLatin1Char('\n'))) {
        const QUrl url(text);
        return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : QString();
    }
    std::string path;
    if (!dialog::PathOfText(QFile::encodeName(data->text()).constData(), &path)) return QString();
    return QFile::decodeName(path.c_str());
}
