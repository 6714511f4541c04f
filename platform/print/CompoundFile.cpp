/*
 * Builds a compound file in memory around a single stream. The parts follow one another as a
 * header, the data sectors, the FAT sectors and one directory sector. Sector numbers start after
 * the header, so the data begins at sector 0. The sector counts are settled first, because the
 * header, the FAT and the directory all refer to them.
 */
#include "platform/print/CompoundFile.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace print {
namespace {

constexpr uint32_t kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
constexpr size_t kSector = 512, kMiniCutoff = 4096, kHeaderFatSlots = 109;

void Put16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Builds one 128-byte directory entry. The name field holds 32 UTF-16 units including the
// terminator, hence the limit of 31, and each byte of the name is widened to one unit. The stored
// length is in bytes and counts the terminator: "Root Entry" gives 22.
std::string DirEntry(const std::string& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    std::string e(128, '\0');
    if (name.size() > 31) throw std::invalid_argument("nome de fluxo longo demais: " + name);
    for (size_t i = 0; i < name.size(); ++i) Put16(e, i * 2, static_cast<unsigned char>(name[i]));
    Put16(e, 64, static_cast<uint16_t>((name.size() + 1) * 2));
    e[66] = static_cast<char>(type);
    e[67] = 1;  // black
    Put32(e, 68, kFree);   // left sibling
    Put32(e, 72, kFree);   // right sibling
    Put32(e, 76, child);
    Put32(e, 116, start);
    Put32(e, 120, size);
    return e;
}

}  // namespace

std::string CompoundFileWithStream(const std::string& streamName, std::string data) {
    // The padding, here and up to a whole sector below, becomes part of the stream and is counted
    // in its recorded size.
    if (data.size() < kMiniCutoff) data.resize(kMiniCutoff, '\0');
    size_t dataSectors = (data.size() + kSector - 1) / kSector;
    data.resize(dataSectors * kSector, '\0');
    // FAT sectors must describe themselves too: grow until they are enough.
    size_t fatSectors = 1;
    while (fatSectors * (kSector / 4) < dataSectors + fatSectors + 1) ++fatSectors;
    // The header alone lists the FAT sectors, so 109 of them with 128 entries each cap the file at
    // 13952 sectors.
    if (fatSectors > kHeaderFatSlots) throw std::length_error("Planilha grande demais para o formato XLS");
    // For 4096 bytes there are 8 data sectors and one FAT sector, so the FAT is sector 8 and the
    // directory sector 9.
    size_t firstFat = dataSectors, dirSector = dataSectors + fatSectors;

    std::string header(kSector, '\0');
    const unsigned char magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i) header[i] = static_cast<char>(magic[i]);
    Put16(header, 24, 0x003E);  // minor version
    Put16(header, 26, 0x0003);  // major version 3: 512-byte sectors
    Put16(header, 28, 0xFFFE);  // little-endian
    Put16(header, 30, 9);       // sector shift
    Put16(header, 32, 6);       // mini sector shift
    Put32(header, 44, static_cast<uint32_t>(fatSectors));
    Put32(header, 48, static_cast<uint32_t>(dirSector));
    Put32(header, 56, kMiniCutoff);
    Put32(header, 60, kEndOfChain);  // no mini FAT
    Put32(header, 68, kEndOfChain);  // no DIFAT sectors
    for (size_t i = 0; i < kHeaderFatSlots; ++i)
        Put32(header, 76 + i * 4, i < fatSectors ? static_cast<uint32_t>(firstFat + i) : kFree);

    // Filling with FF bytes makes each entry not set below read as kFree.
    std::string fat(fatSectors * kSector, '\xFF');
    // Each entry names the next sector of the stream: with 8 data sectors, 0 points to 1 and so
    // on, and 7 ends the chain.
    for (size_t i = 0; i < dataSectors; ++i)
        Put32(fat, i * 4, i + 1 < dataSectors ? static_cast<uint32_t>(i + 1) : kEndOfChain);
    for (size_t i = 0; i < fatSectors; ++i) Put32(fat, (firstFat + i) * 4, kFatSector);
    Put32(fat, dirSector * 4, kEndOfChain);

    // The root's child is 1, the index of the stream's entry, and the stream starts at sector 0.
    // The root has no start sector because no mini stream is written.
    std::string dir = DirEntry("Root Entry", 5, 1, kEndOfChain, 0) +
                      DirEntry(streamName, 2, kFree, 0, static_cast<uint32_t>(data.size()));
    dir.resize(kSector, '\0');
    for (size_t off = 256; off < kSector; off += 128) {  // unused entries: no siblings, no child
        Put32(dir, off + 68, kFree);
        Put32(dir, off + 72, kFree);
        Put32(dir, off + 76, kFree);
    }
    return header + data + fat + dir;
}

}  // namespace print
