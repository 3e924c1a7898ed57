// Which resources folder a program uses, from where its executable lies.

#include "platform/system/ResourceFolder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// Each row: the override, the executable's folder and the fallback (relative to a temporary
// folder holding a build tree, an install prefix and a fallback), and the folder chosen.
TEST(ResourceFolderTest, OverrideThenBuildTreeThenInstallTreeThenFallback) {
    QTemporaryDir root;
    const QDir dir(root.path());
    for (const char* folder : {"build/resources", "prefix/bin", "prefix/share/kavrin-player/resources",
                               "fallback", "override", "elsewhere"})
        ASSERT_TRUE(dir.mkpath(QString::fromLatin1(folder)));
    const struct {
        const char* label;
        const char* overrideDir;
        const char* executableDir;
        const char* fallback;
        const char* chosen;
    } cases[] = {
        {"override wins", "override", "prefix/bin", "fallback", "override"},
        {"an override that is no folder is passed over", "absent", "prefix/bin", "fallback",
         "prefix/share/kavrin-player/resources"},
        {"build tree", "", "build", "fallback", "build/resources"},
        {"install tree wins over an existing build-time folder", "", "prefix/bin", "build/resources",
         "prefix/share/kavrin-player/resources"},
        {"no folder beside the program", "", "elsewhere", "fallback", "fallback"},
        {"the fallback even when absent", "", "elsewhere", "absent", "absent"},
    };
    const auto path = [&](const char* relative) {
        return *relative ? dir.filePath(QString::fromLatin1(relative)) : QString();
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::resourceFolder(path(c.overrideDir), path(c.executableDir), path(c.fallback)),
                  path(c.chosen))
            << c.label;
    EXPECT_EQ(platform::resourceFolder({}, {}, path("fallback")), path("fallback"));
}
