// The zip library that reads and writes compressed documents, loaded when a
// compressed document is first read or written rather than at start-up:
// most runs never touch one, and loading it (with the compression and
// cryptography libraries it pulls in) costs more than the rest of a small
// batch run.
#pragma once

#include <zip.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kov {

struct TZipLibrary {
  decltype(&::zip_open) Open = nullptr;
  decltype(&::zip_close) Close = nullptr;
  decltype(&::zip_discard) Discard = nullptr;
  decltype(&::zip_source_buffer) SourceBuffer = nullptr;
  decltype(&::zip_source_free) SourceFree = nullptr;
  decltype(&::zip_file_add) FileAdd = nullptr;
  decltype(&::zip_set_file_compression) SetFileCompression = nullptr;
  decltype(&::zip_stat_init) StatInit = nullptr;
  decltype(&::zip_get_num_entries) NumEntries = nullptr;
  decltype(&::zip_stat_index) StatIndex = nullptr;
  decltype(&::zip_fopen_index) FopenIndex = nullptr;
  decltype(&::zip_fread) Fread = nullptr;
  decltype(&::zip_fclose) Fclose = nullptr;
  decltype(&::zip_source_file) SourceFile = nullptr;
};

// The entry points Lookup finds by name (nullptr where one is missing).
TZipLibrary ResolveZipEntries(const std::function<void*(const char*)>& lookup);
// Whether the entries needed to pack, or to unpack, an archive are all there:
// a library that lacks some entries of one side still serves the other.
bool CanPackWith(const TZipLibrary& z);
bool CanUnpackWith(const TZipLibrary& z);

// The library with the entry points it has; nullptr when it cannot be
// loaded or serves neither side (asked again at the next use). An entry may
// be called only while the flag of its side below is set.
const TZipLibrary* ZipLibrary();

// Whether archives can be packed (ZipAvailable) and unpacked
// (UnzipAvailable): the library loads at the first question, and a feature
// that needs one side is not offered without it.
bool ZipAvailable();
bool UnzipAvailable();

// Packs the files into a new archive Archive (replacing one of that name),
// each under its stored name (a path relative to the archive's folder), with
// deflate at level 3. False when the library is missing or a file or the
// archive cannot be written; no partial archive is left.
bool PackFilesToZip(const std::string& archive,
                    const std::vector<std::pair<std::string, std::string>>& storedNameAndFile);

}  // namespace kov
