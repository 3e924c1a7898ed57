#pragma once

// Where the program's resources are, for Bundle and for the district table. Header-only and Qt Core
// only, so that the metadata library and its fuzz build use it without the rest of the platform layer.

#include <QDir>
#include <QFileInfo>
#include <QString>

// The install tree's resources folder relative to the folder of the installed program, as the
// build's install layout puts them (bin/ and share/kavrin-player/resources/ of one prefix).
#ifndef KAVRIN_INSTALLED_RESOURCES
#define KAVRIN_INSTALLED_RESOURCES "../share/kavrin-player/resources"
#endif

namespace platform {

// The resources folder of a program whose executable lies in `executableDir` (empty when unknown):
// `overrideDir` ($KAVRIN_RESOURCES_DIR) when it names a folder; else "resources" beside the
// executable (the build tree); else the install tree's folder from it; else `fallback`, fixed at
// build time, whether it exists or not. The first folder found is the one: a resource it lacks is
// not looked for further down, so an installed program never reads a build tree's files.
inline QString resourceFolder(const QString& overrideDir, const QString& executableDir,
                              const QString& fallback) {
    if (!overrideDir.isEmpty() && QFileInfo(overrideDir).isDir())
        return QDir(overrideDir).absolutePath();
    if (!executableDir.isEmpty()) {
        const QDir dir(executableDir);
        for (const QString& candidate :
             {QStringLiteral("resources"), QStringLiteral(KAVRIN_INSTALLED_RESOURCES)}) {
            const QString path = dir.filePath(candidate);
            if (QFileInfo(path).isDir())
                return QDir(path).absolutePath();
        }
    }
    return fallback;
}

} // namespace platform
