#include "platform/workbook/compound_file.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "platform/workbook/shared.h"

namespace platform::workbook::detail {
namespace {

constexpr size_t kSector = 512;
// Sector numbers are 4 bytes wide, so one FAT sector describes 128 sectors, or 64 KiB of the file.
constexpr size_t kIdsPerSector = kSector / 4;
constexpr size_t kHeaderDifat = 109;  // FAT sector numbers held by the header itself
constexpr size_t kMiniStreamCutoff = 4096;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

constexpr std::array<uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// The class of the root storage of an .xls workbook.
constexpr std::array<uint8_t, 16> kWorkbookClsid = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Division rounded up: CeilDiv(4097, 512) is 9. b must not be zero.
size_t CeilDiv(size_t a, size_t b) {
    return (a + b - 1) / b;
}

// One 128-byte directory entry.
void PutEntry(uint8_t* e, std::u16string_view name, uint8_t type, uint32_t child, const uint8_t* clsid,
              uint32_t start, uint32_t size) {
    std::fill(e, e + 128, 0);
    for (size_t i = 0; i < name.size(); ++i) {
        ByteBuffer::Put16(e + 2 * i, name[i]);
    }
    // The length is in bytes and counts the terminating zero: "Root Entry" gives (10 + 1) * 2 =
    // 22. A name of 31 characters and its zero exactly fill the 64 bytes before this field, so a
    // longer one would run into it.
    ByteBuffer::Put16(e + 64, static_cast<uint16_t>(name.empty() ? 0 : (name.size() + 1) * 2));
    e[66] = type;
    e[67] = 1;  // black
    ByteBuffer::Put32(e + 68, kNoStream);
    ByteBuffer::Put32(e + 72, kNoStream);
    ByteBuffer::Put32(e + 76, child);
    if (clsid != nullptr) {
        std::copy(clsid, clsid + 16, e + 80);
    }
    ByteBuffer::Put32(e + 116, start);
    ByteBuffer::Put32(e + 120, size);
}

bool WriteAll(int fd, std::vector<iovec> parts, SaveResult& failure) {
    size_t first = 0;
    while (first < parts.size()) {
        const int count = static_cast<int>(std::min<size_t>(parts.size() - first, IOV_MAX));
        const ssize_t n = ::writev(fd, parts.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = SystemFailure("write", errno);
            return false;
        }
        auto left = static_cast<size_t>(n);
        while (first < parts.size() && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            ++first;
        }
        if (left > 0) {
            parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return true;
}

}  // namespace

bool WriteCompoundFile(int fd, std::u16string_view stream_name, ByteBuffer& stream, SaveResult& failure) {
    if (stream.size() < kMiniStreamCutoff) {
        stream.Zeros(kMiniStreamCutoff - stream.size());
    }
    if (stream.size() > 0xFFFFFFFFu - kSector * 4) {
        failure = {false, "the workbook is too large for a compound file"};
        return false;
    }
    const size_t stream_bytes = stream.size();
    const size_t stream_sectors = CeilDiv(stream_bytes, kSector);

    // Sectors after the stream: FAT sectors, DIFAT sectors (only past 109 FAT sectors), one directory
    // sector. The FAT describes every sector, its own ones included.
    size_t fat_sectors = 0;
    size_t difat_sectors = 0;
    for (;;) {
        const size_t total = stream_sectors + fat_sectors + difat_sectors + 1;
        const size_t fat = CeilDiv(total, kIdsPerSector);
        const size_t difat = fat > kHeaderDifat ? CeilDiv(fat - kHeaderDifat, kIdsPerSector - 1) : 0;
        if (fat == fat_sectors && difat == difat_sectors) {
            break;
        }
        fat_sectors = fat;
        difat_sectors = difat;
    }
    const auto first_fat = static_cast<uint32_t>(stream_sectors);
    const auto first_difat = static_cast<uint32_t>(first_fat + fat_sectors);
    const auto dir_sector = static_cast<uint32_t>(first_difat + difat_sectors);

    ByteBuffer tail;  // FAT, DIFAT and directory sectors
    tail.Resize((fat_sectors + difat_sectors + 1) * kSector);
    uint8_t* fat = tail.data();
    std::fill(fat, fat + fat_sectors * kSector, 0xFF);  // free
    for (size_t i = 0; i < stream_sectors; ++i) {
        ByteBuffer::Put32(fat + 4 * i, i + 1 == stream_sectors ? kEndOfChain : static_cast<uint32_t>(i + 1));
    }
    for (size_t i = 0; i < fat_sectors; ++i) {
        ByteBuffer::Put32(fat + 4 * (first_fat + i), kFatSect);
    }
    for (size_t i = 0; i < difat_sectors; ++i) {
        ByteBuffer::Put32(fat + 4 * (first_difat + i), kDifSect);
    }
    ByteBuffer::Put32(fat + 4 * dir_sector, kEndOfChain);

    uint8_t* difat = tail.data() + fat_sectors * kSector;
    std::fill(difat, difat + difat_sectors * kSector, 0xFF);
    for (size_t i = kHeaderDifat; i < fat_sectors; ++i) {
        const size_t slot = i - kHeaderDifat;
        uint8_t* sector = difat + (slot / (kIdsPerSector - 1)) * kSector;
        ByteBuffer::Put32(sector + 4 * (slot % (kIdsPerSector - 1)), static_cast<uint32_t>(first_fat + i));
    }
    for (size_t d = 0; d < difat_sectors; ++d) {
        ByteBuffer::Put32(difat + d * kSector + kSector - 4,
                          d + 1 == difat_sectors ? kEndOfChain : static_cast<uint32_t>(first_difat + d + 1));
    }

    uint8_t* dir = tail.data() + (fat_sectors + difat_sectors) * kSector;
    PutEntry(dir, u"Root Entry", 5, 1, kWorkbookClsid.data(), kEndOfChain, 0);
    PutEntry(dir + 128, stream_name.substr(0, 31), 2, kNoStream, nullptr, 0,
             static_cast<uint32_t>(stream_bytes));
    for (int i = 2; i < 4; ++i) {
        PutEntry(dir + 128 * i, u"", 0, kNoStream, nullptr, 0, 0);
    }

    std::array<uint8_t, kSector> header{};
    std::copy(kSignature.begin(), kSignature.end(), header.begin());
    ByteBuffer::Put16(&header[24], 0x003E);  // minor version
    ByteBuffer::Put16(&header[26], 0x0003);  // major version 3
    ByteBuffer::Put16(&header[28], 0xFFFE);  // little-endian
    ByteBuffer::Put16(&header[30], 9);       // 512-byte sectors
    ByteBuffer::Put16(&header[32], 6);       // 64-byte mini sectors
    ByteBuffer::Put32(&header[44], static_cast<uint32_t>(fat_sectors));
    ByteBuffer::Put32(&header[48], dir_sector);
    ByteBuffer::Put32(&header[56], kMiniStreamCutoff);
    ByteBuffer::Put32(&header[60], kEndOfChain);  // no mini FAT
    ByteBuffer::Put32(&header[68], difat_sectors > 0 ? first_difat : kEndOfChain);
    ByteBuffer::Put32(&header[72], static_cast<uint32_t>(difat_sectors));
    for (size_t i = 0; i < kHeaderDifat; ++i) {
        ByteBuffer::Put32(&header[76 + 4 * i],
                          i < fat_sectors ? static_cast<uint32_t>(first_fat + i) : kFreeSect);
    }

    static constexpr std::array<uint8_t, kSector> kPadding{};
    const size_t pad = stream_sectors * kSector - stream_bytes;
    std::vector<iovec> parts = {
        {header.data(), header.size()},
        {stream.data(), stream_bytes},
        {const_cast<uint8_t*>(kPadding.data()), pad},
        {tail.data(), tail.size()},
    };
    return WriteAll(fd, std::move(parts), failure);
}

}  // namespace platform::workbook::detail
