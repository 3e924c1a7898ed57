/*
 * Wraps a stdio stream over a regular file whose size is measured once, at Open, and clips every
 * read to that size through Available, so offsets and lengths read from the file itself can be
 * passed straight in. ReadAt is the only path to the stream: ReadExactAt, ReadEvery and the
 * big-endian readers all go through it, and it seeks before each read, so no read depends on where
 * an earlier one left the position. After a failed Open the size is zero and every read yields
 * nothing.
 */
#include "metadata/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

BoundedFile::~BoundedFile() {
    Close();
}

bool BoundedFile::Open(const char* path) {
    // Closing first means a reopen drops the earlier stream and size even when this open fails.
    Close();
    if (path == nullptr)
        return false;
    // Opened without blocking and checked before any read: only a regular file has a size to
    // bound the reads by, and a pipe or a device could block or never end.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return false;
    }
    // On success the stream owns the descriptor and fclose in Close releases it; on failure the
    // descriptor is still open and must be closed here.
    m_file = fdopen(fd, "rb");
    if (m_file == nullptr) {
        ::close(fd);
        return false;
    }
    m_size = static_cast<uint64_t>(info.st_size);
    return true;
}

void BoundedFile::Close() {
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    m_size = 0;
}

uint64_t BoundedFile::Available(uint64_t offset, uint64_t wanted) const {
    if (offset >= m_size)
        return 0;
    const uint64_t left = m_size - offset;
    // For example, with a size of 100, offset 90 and 20 wanted, this gives 10.
    return wanted < left ? wanted : left;
}

size_t BoundedFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
    if (m_file == nullptr || buffer == nullptr)
        return 0;
    const uint64_t count = Available(offset, size);
    // fseeko takes an off_t, so an offset beyond its range cannot be sought and reads nothing.
    if (count == 0 || offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return 0;
    if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return 0;
    return std::fread(buffer, 1, static_cast<size_t>(count), m_file);
}

bool BoundedFile::ReadExactAt(uint64_t offset, void* buffer, size_t size) {
    return ReadAt(offset, buffer, size) == size;
}

size_t BoundedFile::ReadEvery(uint64_t offset, size_t size, uint64_t stride, size_t count,
                              unsigned char* out) {
    if (size == 0 || stride <= 1)
        return size == 0 ? 0 : ReadAt(offset, out, count * size) / size;
    // Records near each other are read a block at a time, far ones one by one.
    constexpr uint64_t kBlock = 65536;
    const uint64_t step = stride * size;
    // An empty block marks steps of 64 KiB or more, which are read one record at a time.
    std::vector<unsigned char> block(step < kBlock ? kBlock : 0);
    size_t done = 0;
    while (done < count) {
        const uint64_t at = offset + done * step;
        if (block.empty()) {
            if (ReadAt(at, out + done * size, size) != size)
                break;
            ++done;
            continue;
        }
        const size_t records =
            static_cast<size_t>(std::min<uint64_t>(count - done, (kBlock - size) / step + 1));
        const size_t got = ReadAt(at, block.data(), (records - 1) * step + size);
        size_t i = 0;
        // A short read near the end of the file stops at the first record that did not arrive
        // whole, and the loop then ends.
        for (; i < records && i * step + size <= got; ++i)
            std::memcpy(out + (done + i) * size, block.data() + i * step, size);
        done += i;
        if (i < records)
            break;
    }
    return done;
}

bool BoundedFile::ReadBE32At(uint64_t offset, uint32_t& value) {
    unsigned char b[4];
    if (!ReadExactAt(offset, b, sizeof b))
        return false;
    value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

bool BoundedFile::ReadBE64At(uint64_t offset, uint64_t& value) {
    uint32_t high = 0;
    uint32_t low = 0;
    if (!ReadBE32At(offset, high) || !ReadBE32At(offset + 4, low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}
