/*
 * Reports the application's identity (identifier, name and version, fixed when it is built),
 * answers the bundle information keys from those, and finds files in the resources folder that
 * platform::resourceFolder picks. ffmpegPath prefers an executable `ffmpeg` among the resources
 * and falls back to a search of PATH.
 */
#include "platform/system/Bundle.h"

#include "platform/system/ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef KAVRIN_VERSION
// Used only when the build defines no version, so the file still compiles on its own.
#define KAVRIN_VERSION "0.0.0"
#endif
#ifndef KAVRIN_RESOURCES_DIR
#define KAVRIN_RESOURCES_DIR ""
#endif
#ifndef KAVRIN_BUNDLE_IDENTIFIER
#define KAVRIN_BUNDLE_IDENTIFIER "com.kavrin.player"
#endif

namespace Bundle {

QString bundleIdentifier() {
    return QStringLiteral(KAVRIN_BUNDLE_IDENTIFIER);
}

QString shortVersion() {
    return QStringLiteral(KAVRIN_VERSION);
}

QString name() {
    return QStringLiteral("KavrinPlayer");
}

QVariant objectForInfoDictionaryKey(const QString& key) {
    if (key == QLatin1String("CFBundleIdentifier"))
        return bundleIdentifier();
    if (key == QLatin1String("CFBundleName"))
        return name();
    // Both version keys give the same short version; no separate build number is kept.
    if (key == QLatin1String("CFBundleShortVersionString") || key == QLatin1String("CFBundleVersion"))
        return shortVersion();
    return {};
}

QString resourcePath() {
    // applicationDirPath needs an application object; before one exists, no executable folder is
    // handed on.
    const QString executableDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return platform::resourceFolder(qEnvironmentVariable("KAVRIN_RESOURCES_DIR"), executableDir,
                                    QStringLiteral(KAVRIN_RESOURCES_DIR));
}

std::optional<QString> pathForResource(const QString& name, const QString& extension) {
    if (name.isEmpty())
        return std::nullopt;
    // For example "ffmpeg" with no extension stays "ffmpeg"; "icon" with "png" becomes "icon.png".
    const QString fileName = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    const QFileInfo info(QDir(resourcePath()).filePath(fileName));
    // exists() is true for folders too, so a folder of that name is returned as well.
    if (!info.exists())
        return std::nullopt;
    return info.absoluteFilePath();
}

std::optional<QString> ffmpegPath() {
    if (const std::optional<QString> bundled = pathForResource(QStringLiteral("ffmpeg"))) {
        const QFileInfo info(*bundled);
        // A resource named `ffmpeg` that is a folder or lacks execute permission is passed over
        // for the PATH search.
        if (info.isFile() && info.isExecutable())
            return bundled;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (onPath.isEmpty())
        return std::nullopt;
    return onPath;
}

} // namespace Bundle
