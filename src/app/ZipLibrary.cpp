/*
 * Loads libzip at run time, keeps its functions as a table of pointers and writes archives through
 * that table. ZipLibrary loads and caches the table, the two availability questions test it for
 * their side, and PackFilesToZip asks first and then calls through the pointers alone.
 */
#include "app/ZipLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <functional>
#include <initializer_list>

namespace kov {

namespace {

// F is deduced from the field, so the cast follows the signature in zip.h. The compiler cannot
// check that the name string belongs to that field.
template <typename F>
void Resolve(const std::function<void*(const char*)>& lookup, const char* name, F& f) {
  f = reinterpret_cast<F>(lookup(name));
}

}  // namespace

TZipLibrary ResolveZipEntries(const std::function<void*(const char*)>& lookup) {
  TZipLibrary z;
  Resolve(lookup, "zip_open", z.Open);
  Resolve(lookup, "zip_close", z.Close);
  Resolve(lookup, "zip_discard", z.Discard);
  Resolve(lookup, "zip_source_buffer", z.SourceBuffer);
  Resolve(lookup, "zip_source_free", z.SourceFree);
  Resolve(lookup, "zip_file_add", z.FileAdd);
  Resolve(lookup, "zip_set_file_compression", z.SetFileCompression);
  Resolve(lookup, "zip_stat_init", z.StatInit);
  Resolve(lookup, "zip_get_num_entries", z.NumEntries);
  Resolve(lookup, "zip_stat_index", z.StatIndex);
  Resolve(lookup, "zip_fopen_index", z.FopenIndex);
  Resolve(lookup, "zip_fread", z.Fread);
  Resolve(lookup, "zip_fclose", z.Fclose);
  Resolve(lookup, "zip_source_file", z.SourceFile);
  return z;
}

// PackFilesToZip calls the pointers without testing them one by one, so an entry it newly uses
// must be added here.
bool CanPackWith(const TZipLibrary& z) {
  return z.Open && z.Close && z.Discard && z.SourceBuffer && z.SourceFree && z.FileAdd &&
         z.SetFileCompression && z.SourceFile;
}

// Close is not required for this side; code that unpacks has to end with Discard.
bool CanUnpackWith(const TZipLibrary& z) {
  return z.Open && z.Discard && z.StatInit && z.NumEntries && z.StatIndex && z.FopenIndex && z.Fread &&
         z.Fclose;
}

const TZipLibrary* ZipLibrary() {
  static TZipLibrary library;
  static bool loaded = false;
  if (loaded) return &library;
  // The library this program was built against first, then any version.
  void* handle = nullptr;
  // RTLD_NOW makes unresolved symbols fail here, where the next name can still be tried, rather
  // than at a later call.
  for (const char* name : {KOV_ZIP_LIBRARY, "libzip.so"}) {
    handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
  }
  if (!handle) return nullptr;
  const TZipLibrary z = ResolveZipEntries([handle](const char* name) { return dlsym(handle, name); });
  if (!CanPackWith(z) && !CanUnpackWith(z)) {
    dlclose(handle);
    return nullptr;
  }
  // Stored only after the check, and the handle then stays open, so the pointers remain valid
  // until the program ends.
  library = z;
  loaded = true;
  return &library;
}

bool ZipAvailable() {
  const TZipLibrary* z = ZipLibrary();
  return z && CanPackWith(*z);
}

bool UnzipAvailable() {
  const TZipLibrary* z = ZipLibrary();
  return z && CanUnpackWith(*z);
}

bool PackFilesToZip(const std::string& archive,
                    const std::vector<std::pair<std::string, std::string>>& storedNameAndFile) {
  if (!ZipAvailable()) return false;
  const TZipLibrary* z = ZipLibrary();
  std::remove(archive.c_str());
  int error = 0;
  zip_t* zip = z->Open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return false;
  for (const auto& [stored, file] : storedNameAndFile) {
    zip_source_t* src = z->SourceFile(zip, file.c_str(), 0, 0);
    const zip_int64_t index = src ? z->FileAdd(zip, stored.c_str(), src, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      // A successful FileAdd takes over the source; after a failed one it still belongs to this
      // function.
      if (src) z->SourceFree(src);
      z->Discard(zip);
      return false;
    }
    z->SetFileCompression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 3);
  }
  // libzip reads the added files only while closing, so they must exist until here. A failed close
  // leaves the archive open, hence the Discard.
  if (z->Close(zip) != 0) {
    z->Discard(zip);
    std::remove(archive.c_str());
    return false;
  }
  return true;
}

}  // namespace kov
