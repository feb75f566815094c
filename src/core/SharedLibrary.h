// A loaded shared library (the user's compiled routines): a thin owner of a
// dlopen handle. Loading never runs on its own: only an explicit load by the
// user (or a folder the user chose in the preferences) calls Open.
#pragma once

#include <string>

namespace kov {

class TSharedLibrary {
 public:
  TSharedLibrary() = default;
  ~TSharedLibrary();
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // Loads Path (a name without "/" is looked up on the system's search
  // path). False with Error() set when the library cannot be loaded; an
  // earlier library of this object is released first.
  bool Open(const std::string& path);
  // The address of the exported Name; nullptr when absent (Error() set).
  void* Symbol(const std::string& name);
  void Close();
  bool IsOpen() const { return Handle != nullptr; }
  // Why, as the program's text (a file name in it noted, NotedFileName).
  const std::string& Error() const { return LastError; }

 private:
  void* Handle = nullptr;
  std::string LastError;
};

}  // namespace kov
