// Small zip archives made in a test: stored (uncompressed) entries with their CRC-32, so that a
// test can damage a header or an entry at a known place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::test {

struct ZipEntry {
  std::string name;
  std::string data;
  std::uint32_t crcFlip = 0;  // xor-ed into the CRC-32 written in both headers
};

inline std::uint32_t Crc32(const std::string& data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> made{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// The archive's bytes. Local headers come first, in entry order; the first entry's local header
// is at offset 0, its CRC-32 at offset 14 and its data at offset 30 + the name's length.
inline std::string MakeZip(const std::vector<ZipEntry>& entries) {
  auto put = [](std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  std::string archive, directory;
  for (const ZipEntry& entry : entries) {
    const std::uint32_t crc = Crc32(entry.data) ^ entry.crcFlip;
    const auto size = static_cast<std::uint32_t>(entry.data.size());
    const auto nameLength = static_cast<std::uint32_t>(entry.name.size());
    const auto offset = static_cast<std::uint32_t>(archive.size());
    put(archive, 0x04034b50, 4);
    put(archive, 20, 2);    // version needed
    put(archive, 0, 2);     // flags
    put(archive, 0, 2);     // stored
    put(archive, 0, 2);     // time
    put(archive, 0x21, 2);  // date: 1980-01-01
    put(archive, crc, 4);
    put(archive, size, 4);
    put(archive, size, 4);
    put(archive, nameLength, 2);
    put(archive, 0, 2);
    archive += entry.name + entry.data;
    put(directory, 0x02014b50, 4);
    put(directory, 20, 2);
    put(directory, 20, 2);
    put(directory, 0, 2);
    put(directory, 0, 2);
    put(directory, 0, 2);
    put(directory, 0x21, 2);
    put(directory, crc, 4);
    put(directory, size, 4);
    put(directory, size, 4);
    put(directory, nameLength, 2);
    put(directory, 0, 2);  // extra
    put(directory, 0, 2);  // comment
    put(directory, 0, 2);  // disk
    put(directory, 0, 2);  // internal attributes
    put(directory, 0, 4);  // external attributes
    put(directory, offset, 4);
    directory += entry.name;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  put(archive, 0x06054b50, 4);
  put(archive, 0, 2);
  put(archive, 0, 2);
  put(archive, static_cast<std::uint32_t>(entries.size()), 2);
  put(archive, static_cast<std::uint32_t>(entries.size()), 2);
  put(archive, static_cast<std::uint32_t>(directory.size()), 4);
  put(archive, directoryOffset, 4);
  put(archive, 0, 2);
  return archive;
}

}  // namespace qor::test
