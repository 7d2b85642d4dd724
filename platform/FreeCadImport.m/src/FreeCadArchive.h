// The zip archive of a FreeCAD document: its entries read whole, each checked against the CRC-32
// the archive records for it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qor::embedded::detail {

class FreeCadArchive {
 public:
  // Opens the archive at path, or held in bytes (which must outlive the archive). Raises
  // ModelFileError naming fileName: not a zip archive, or one whose headers disagree.
  static FreeCadArchive OpenFile(const std::string& path);
  static FreeCadArchive OpenBytes(std::string_view bytes, const std::string& fileName);

  FreeCadArchive(FreeCadArchive&&) noexcept;
  FreeCadArchive& operator=(FreeCadArchive&&) noexcept;
  ~FreeCadArchive();

  bool Has(const std::string& entry) const;
  // The whole entry, its CRC-32 checked. Raises ModelFileError (location: the entry) when it is
  // missing, larger than limit bytes, damaged, or not what its CRC-32 says.
  std::string Read(const std::string& entry, std::size_t limit) const;

 private:
  struct Handle;
  FreeCadArchive(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace qor::embedded::detail
