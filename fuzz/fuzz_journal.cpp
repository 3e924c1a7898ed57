// libFuzzer target: the recovery of an unpacking cut off during its moves, from
// whatever its journal on the card holds. Nothing outside the card folder
// changes and nothing is moved through a link, whatever the journal names.

#include "FuzzInput.h"
#include "platform/system/DiskFlush.h"
#include "platform/system/Unzip.h"

#include <QString>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string& sandbox() {
    static std::string path;
    return path;
}

void write(const std::string& path, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

void removeSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(sandbox(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStdout();
    // A flush of the whole file system for every input would only slow the run down.
    DiskFlush::replace([](DiskFlush::Kind, int, const QByteArray&) { return 0; });
    std::string pattern = fuzz::inputPath("journal", "-XXXXXX");
    char resolved[PATH_MAX];
    if (!::mkdtemp(pattern.data()) || !::realpath(pattern.c_str(), resolved))
        std::abort();
    sandbox() = resolved;
    std::atexit(removeSandbox);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string root = sandbox() + "/card";
    const std::string outside = sandbox() + "/outside";
    const std::string temporary = root + "/" + kUnzipTemporaryPrefix + "fuzz";
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::filesystem::remove_all(outside, ignored);
    write(outside + "/kept.txt", "outside");
    write(root + "/FW.bin", "card");
    write(root + "/data/notes.txt", "card");
    std::filesystem::create_directory_symlink(outside, root + "/link", ignored);
    write(temporary + "/new/FW.bin", "new");
    write(temporary + "/new/data/more.txt", "new");
    write(temporary + "/old/0", "kept");
    write(temporary + "/journal", std::string(reinterpret_cast<const char*>(data), size));
    unzipRecover(QString::fromStdString(root));
    // Only the card's folder and what lies in it may change.
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(outside)) {
        if (entry.path().filename() != "kept.txt")
            __builtin_trap();
        ++count;
    }
    if (count != 1 || std::distance(std::filesystem::directory_iterator(sandbox()), {}) != 2)
        __builtin_trap();
    return 0;
}
