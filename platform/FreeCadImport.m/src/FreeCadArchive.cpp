// The archive through libzip. Opening asks libzip for its consistency check, which holds every
// local header against the central directory (a CRC-32 field changed in one of them is refused
// there); reading an entry goes on to its end, where libzip holds the data against the recorded
// CRC-32 (an entry changed under its old CRC-32 is refused there).
#include "FreeCadArchive.h"

#include <zip.h>

#include <filesystem>

#include "QOREmbeddedModelFiles.h"

namespace qor::embedded::detail {

// Reads whole entries out of a zip archive through libzip and turns its failures into
// ModelFileError. OpenFile and OpenBytes each fill a Handle, which owns the libzip archive and the
// file name used in messages, and hand it to the private constructor. Has and Read then work
// through that handle. The archive is opened read-only, and the handle's destructor discards it,
// which writes nothing back; the null test there covers an opener that throws before it has an
// archive.
struct FreeCadArchive::Handle {
  zip_t* archive = nullptr;
  std::string fileName;
  ~Handle() {
    if (archive) zip_discard(archive);
  }
};

namespace {

std::string Reason(int code) {
  if (code == ZIP_ER_INCONS) {
    return "the zip archive is inconsistent: a local header disagrees with the central directory "
           "(a CRC-32, a size or a name), or the directory is damaged";
  }
  if (code == ZIP_ER_NOZIP) return "not a zip archive";
  zip_error_t details;
  zip_error_init_with_code(&details, code);
  // The text belongs to details, so it is copied into a string before zip_error_fini releases it.
  std::string reason = zip_error_strerror(&details);
  zip_error_fini(&details);
  return "not a readable zip archive (" + reason + ")";
}

}  // namespace

FreeCadArchive::FreeCadArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// The moves and the destructor are defaulted here because unique_ptr needs the complete Handle to
// delete it. A moved-from archive has a null handle, so Has and Read must not be called on it.
FreeCadArchive::FreeCadArchive(FreeCadArchive&&) noexcept = default;
FreeCadArchive& FreeCadArchive::operator=(FreeCadArchive&&) noexcept = default;
FreeCadArchive::~FreeCadArchive() = default;

FreeCadArchive FreeCadArchive::OpenFile(const std::string& path) {
  auto handle = std::make_unique<Handle>();
  handle->fileName = path;
  std::error_code ignored;
  // With an error code the test does not throw; a path that cannot be examined counts as no
  // folder, and zip_open then reports the failure.
  if (std::filesystem::is_directory(path, ignored)) throw ModelFileError(path, "", "a folder, not a FreeCAD document");
  int code = 0;
  handle->archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!handle->archive) {
    // These codes mean that the file itself could not be reached or read; the other codes concern
    // its content and get their wording from Reason.
    if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ) {
      zip_error_t details;
      zip_error_init_with_code(&details, code);
      const std::string reason = std::string("cannot be read: ") + zip_error_strerror(&details);
      zip_error_fini(&details);
      throw ModelFileError(path, "", reason);
    }
    throw ModelFileError(path, "", Reason(code));
  }
  return FreeCadArchive(std::move(handle));
}

FreeCadArchive FreeCadArchive::OpenBytes(std::string_view bytes, const std::string& fileName) {
  auto handle = std::make_unique<Handle>();
  handle->fileName = fileName;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which stays the caller's and is read in place.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source) handle->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  const int code = zip_error_code_zip(&error);
  zip_error_fini(&error);
  if (!handle->archive) {
    // libzip takes over the source only when the open succeeds, so after a failed open it must be
    // freed here.
    if (source) zip_source_free(source);
    throw ModelFileError(fileName, "", Reason(code));
  }
  return FreeCadArchive(std::move(handle));
}

bool FreeCadArchive::Has(const std::string& entry) const {
  // Flags 0 ask for an exact, case-sensitive match of the full entry name; a missing name gives
  // -1.
  return zip_name_locate(handle_->archive, entry.c_str(), 0) >= 0;
}

std::string FreeCadArchive::Read(const std::string& entry, std::size_t limit) const {
  const std::string& file = handle_->fileName;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(handle_->archive, entry.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    throw ModelFileError(file, entry, "the archive holds no such entry");
  }
  // The recorded size is tested before the string is allocated, so an oversized entry costs no
  // memory. A size equal to limit is accepted.
  if (stat.size > limit) {
    throw ModelFileError(
        file, entry,
        "the entry is too large (" + std::to_string(stat.size) + " bytes, at most " + std::to_string(limit) + ")");
  }
  zip_file_t* opened = zip_fopen(handle_->archive, entry.c_str(), 0);
  if (!opened) {
    throw ModelFileError(file, entry, std::string("the entry cannot be opened: ") + zip_strerror(handle_->archive));
  }
  // Closes the entry on every way out. The error texts below are copied into the exception before
  // this runs, as the error belongs to the opened entry.
  struct Closer {
    zip_file_t* opened;
    ~Closer() { zip_fclose(opened); }
  } closer{opened};
  std::string text(static_cast<std::size_t>(stat.size), '\0');
  zip_int64_t read = text.empty() ? 0 : zip_fread(opened, text.data(), stat.size);
  // One more read reaches the end, where the CRC-32 is checked; it must give nothing.
  char beyond = 0;
  // After a failed first read no second one is made, so the error examined below is that of the
  // first.
  const zip_int64_t more = read < 0 ? 0 : zip_fread(opened, &beyond, 1);
  if (read < 0 || more < 0) {
    zip_error_t* error = zip_file_get_error(opened);
    if (zip_error_code_zip(error) == ZIP_ER_CRC) {
      throw ModelFileError(file, entry,
                           "CRC-32 mismatch: the entry's data is not what the archive recorded (the file is "
                           "damaged or was changed)");
    }
    if (zip_error_code_zip(error) == ZIP_ER_ZLIB || zip_error_code_zip(error) == ZIP_ER_COMPRESSED_DATA) {
      throw ModelFileError(file, entry,
                           std::string("the entry's compressed data is damaged (") + zip_error_strerror(error) + ")");
    }
    throw ModelFileError(file, entry, std::string("the entry cannot be read: ") + zip_error_strerror(error));
  }
  // For a recorded size of 100, a read of 90 is too short, and a read of 100 with more at 1 is too
  // long. read cannot be negative here, so the cast keeps its value.
  if (static_cast<zip_uint64_t>(read) != stat.size || more != 0) {
    throw ModelFileError(file, entry, "the entry's data is not as long as the archive records");
  }
  return text;
}

}  // namespace qor::embedded::detail
