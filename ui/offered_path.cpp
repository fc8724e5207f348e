// Reading a path out of dropped or copied data.
#include "offered_path.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

QString OfferedPath(const QMimeData* data) {
    if (data == nullptr) return QString();
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (urls.size() != 1 || !urls.first().isLocalFile()) return QString();
        return QDir::toNativeSeparators(urls.first().toLocalFile());
    }
    if (!data->hasText()) return QString();
    QString text = data->text();
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) return QString();
    if (text.startsWith(QStringLiteral("file://"))) {
        const QUrl url(text);
        return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : QString();
    }
    return QDir::isAbsolutePath(text) ? QDir::toNativeSeparators(text) : QString();
}
