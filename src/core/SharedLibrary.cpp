#include "core/SharedLibrary.h"

#include <dlfcn.h>

namespace kov {

TSharedLibrary::~TSharedLibrary() { Close(); }

bool TSharedLibrary::Open(const std::string& path) {
  Close();
  LastError.clear();
  dlerror();
  // RTLD_LOCAL: two user libraries may export the same routine names.
  Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    const char* e = dlerror();
    LastError = e ? e : "cannot load " + path;
    return false;
  }
  return true;
}

void* TSharedLibrary::Symbol(const std::string& name) {
  LastError.clear();
  if (!Handle) {
    LastError = "no library loaded";
    return nullptr;
  }
  dlerror();
  void* p = dlsym(Handle, name.c_str());
  if (!p) {
    const char* e = dlerror();
    LastError = e ? e : name + " not found";
  }
  return p;
}

void TSharedLibrary::Close() {
  if (Handle) dlclose(Handle);
  Handle = nullptr;
}

}  // namespace kov
