#include "core/SharedLibrary.h"

#include <dlfcn.h>

#include "core/BinaryIO.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"

namespace kov {

TSharedLibrary::~TSharedLibrary() { Close(); }

bool TSharedLibrary::Open(const std::string& path) {
  Close();
  LastError.clear();
  // A named pipe would hold the program until someone writes to it, and a
  // folder or a kernel file is no library: each is refused, saying what it
  // is, as the file readers refuse them.
  const std::string kind = NonRegularFileKind(path);
  if (!kind.empty()) {
    LastError = NotedFileName(path) + " is " + kind + ", not a library";
    return false;
  }
  dlerror();
  // RTLD_LOCAL: two user libraries may export the same routine names.
  Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    // The system's words name the file as the file system has it.
    const char* e = dlerror();
    LastError = NotedFileName(e ? std::string(e) : "cannot load " + path);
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
    LastError = e ? NotedFileName(e) : name + " not found";
  }
  return p;
}

void TSharedLibrary::Close() {
  if (Handle) dlclose(Handle);
  Handle = nullptr;
}

}  // namespace kov
