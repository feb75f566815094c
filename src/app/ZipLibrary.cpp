#include "app/ZipLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>

namespace kov {

namespace {

template <typename F>
bool Resolve(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

}  // namespace

const TZipLibrary* ZipLibrary() {
  static TZipLibrary library;
  static bool loaded = false;
  if (loaded) return &library;
  // The library this program was built against first, then any version.
  void* handle = nullptr;
  for (const char* name : {KOV_ZIP_LIBRARY, "libzip.so"}) {
    handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
  }
  if (!handle) return nullptr;
  TZipLibrary z;
  const bool all = Resolve(handle, "zip_open", z.Open) && Resolve(handle, "zip_close", z.Close) &&
                   Resolve(handle, "zip_discard", z.Discard) &&
                   Resolve(handle, "zip_source_buffer", z.SourceBuffer) &&
                   Resolve(handle, "zip_source_free", z.SourceFree) &&
                   Resolve(handle, "zip_file_add", z.FileAdd) &&
                   Resolve(handle, "zip_set_file_compression", z.SetFileCompression) &&
                   Resolve(handle, "zip_stat_init", z.StatInit) &&
                   Resolve(handle, "zip_get_num_entries", z.NumEntries) &&
                   Resolve(handle, "zip_stat_index", z.StatIndex) &&
                   Resolve(handle, "zip_fopen_index", z.FopenIndex) &&
                   Resolve(handle, "zip_fread", z.Fread) && Resolve(handle, "zip_fclose", z.Fclose) &&
                   Resolve(handle, "zip_source_file", z.SourceFile);
  if (!all) {
    dlclose(handle);
    return nullptr;
  }
  library = z;
  loaded = true;
  return &library;
}

bool ZipAvailable() { return ZipLibrary() != nullptr; }
bool UnzipAvailable() { return ZipLibrary() != nullptr; }

bool PackFilesToZip(const std::string& archive,
                    const std::vector<std::pair<std::string, std::string>>& storedNameAndFile) {
  const TZipLibrary* z = ZipLibrary();
  if (!z) return false;
  std::remove(archive.c_str());
  int error = 0;
  zip_t* zip = z->Open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return false;
  for (const auto& [stored, file] : storedNameAndFile) {
    zip_source_t* src = z->SourceFile(zip, file.c_str(), 0, 0);
    const zip_int64_t index = src ? z->FileAdd(zip, stored.c_str(), src, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      if (src) z->SourceFree(src);
      z->Discard(zip);
      return false;
    }
    z->SetFileCompression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 3);
  }
  if (z->Close(zip) != 0) {
    z->Discard(zip);
    std::remove(archive.c_str());
    return false;
  }
  return true;
}

}  // namespace kov
