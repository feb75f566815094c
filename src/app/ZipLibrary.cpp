#include "app/ZipLibrary.h"

#include <dlfcn.h>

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
                   Resolve(handle, "zip_fread", z.Fread) && Resolve(handle, "zip_fclose", z.Fclose);
  if (!all) {
    dlclose(handle);
    return nullptr;
  }
  library = z;
  loaded = true;
  return &library;
}

}  // namespace kov
