#pragma once

#include "platform/system/FileManager.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QUrl>

// What a file looked like when something was made of it: another size or
// modification time (or a file gone: -1) means it changed since.
struct FileStamp {
    QString path;
    qint64 size = -1;
    qint64 modified = -1;

    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const QString& path) {
        const QFileInfo info(path);
        return {path, info.exists() ? info.size() : -1,
                info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1};
    }
    static FileStamp of(const QUrl& url) {
        return of(url.isLocalFile() ? FileManager::filePath(url) : url.path());
    }
};
