/*
 * Turns the workspace into a file on disk and unpacks compressed documents back into bytes.
 * SaveDocument picks the path by extension: export and plain text go to their own writers, while
 * the binary kinds are first built in memory and then written whole, with ".KOZ" passing through a
 * zip archive on the way. Write failures in this code go through DocumentNotWritten, which relies
 * on the WriteFailed flag in Workspace.Document to show one message per save, so a save has to
 * start with ResetWriteFailed. Windows take part only through the function pointers in
 * DocumentHooks, each tested before it is called.
 */
#include "app/DocumentFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "app/CommandState.h"
#include "app/DocumentKeptSections.h"
#include "app/TextDocument.h"
#include "app/ZipLibrary.h"
#include "core/BinaryIO.h"
#include "core/EquationEditor.h"
#include "core/FileReplace.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

// Used when the temporary archive cannot be created. Errors not listed share 101 with a full disk,
// the same code DocumentNotWritten falls back on when it is given 0.
int IOCodeOfErrno(int e) {
  switch (e) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    default: return 101;
  }
}

// A bare name gives "." and a file in the root keeps its slash: "a.KOZ" gives ".", "/a.KOZ" gives
// "/", "/d/a.KOZ" gives "/d".
std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : name.substr(0, slash == 0 ? 1 : slash);
}

std::string NameWithoutFolder(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

TDocumentHooks& DocumentHooks() {
  // Built on the first call, so the registration below can use it during static initialisation,
  // whatever order the source files are initialised in.
  static TDocumentHooks hooks;
  return hooks;
}
static TStateRegistration documentHooksEntry{StateHooks("DocumentHooks", "app/DocumentFile.h", slApp, DocumentHooks())};

const std::string& ReportTextAsShown() {
  if (DocumentHooks().StoreReportText) DocumentHooks().StoreReportText();
  return Workspace.Document.ReportText;
}

// The folder is cut off first so that a dot in a folder name is not taken for an extension. Longer
// extensions are cut, not rejected: "/my.docs/plan" gives "", "a.v2.kov" gives ".KOV" and "a.text"
// gives ".TEX".
std::string DocumentExtension(const std::string& FileName) {
  const std::string name = NameWithoutFolder(FileName);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string ext = UpperAscii(TrimText(name.substr(dot)));
  if (ext.size() > 4) ext.resize(4);
  return ext;
}

bool CheckTextLimit(int64_t Length) {
  if (Length <= MaxEquationTextLength) return true;
  SetMessageParam(1, std::to_string(MaxEquationTextLength));
  // ErrorCode is set only while the message is displayed and is cleared again below;
  // LastOfferedError is what remains for the caller. A text of exactly the maximum length passes.
  Run.ErrorCode = msgEditorTextLimit;
  DisplayMessage(MessageText(msgEditorTextLimit), 0, true);
  Run.ErrorCode = 0;
  // The caller (a macro's OPEN or MERGE) names this refusal, not a missing file.
  Run.LastOfferedError = msgEditorTextLimit;
  return false;
}

bool WriteFailed() { return Workspace.Document.WriteFailed; }
void ResetWriteFailed() { Workspace.Document.WriteFailed = false; }

// Returns false in every case so that callers can return its result directly. The flag is tested
// before it is set: a second failure in the same save stays silent.
bool DocumentNotWritten(const std::string& FileName, int IOCode) {
  if (!Workspace.Document.WriteFailed) ShowWriteFailure(FileName, IOCode != 0 ? IOCode : 101);
  Workspace.Document.WriteFailed = true;
  return false;
}

bool WriteWholeFile(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
  int code = 0;
  if (WriteFileReplacing(FileName, Bytes, code)) return true;
  return DocumentNotWritten(FileName, code);
}

bool CompressDocument(const std::string& ArchiveName, const std::vector<uint8_t>& Document) {
  const std::string folder = FolderOf(ArchiveName);
  std::string pattern = folder + "/.kov_zip_XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkstemp replaces the XXXXXX in the buffer itself, hence the writable, zero-terminated copy. It
  // also creates the file, which is why the archive is opened with ZIP_TRUNCATE: the empty file is
  // not to be read as an existing archive.
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) return DocumentNotWritten(ArchiveName, IOCodeOfErrno(errno));
  ::close(fd);
  const std::string temp = buffer.data();
  int error = 0;
  const TZipLibrary* z = ZipAvailable() ? ZipLibrary() : nullptr;
  zip_t* zip = z ? z->Open(temp.c_str(), ZIP_TRUNCATE, &error) : nullptr;
  bool ok = zip != nullptr;
  if (ok) {
    std::string entry = NameWithoutFolder(ArchiveName);
    if (!entry.empty()) entry.back() = 'V';  // the ".KOV" of the same name
    // The last argument 0 leaves the bytes owned by the caller. libzip reads them only when the
    // archive is closed, so Document must stay alive and unchanged until then.
    zip_source_t* src = z->SourceBuffer(zip, Document.data(), Document.size(), 0);
    zip_int64_t index = src ? z->FileAdd(zip, entry.c_str(), src, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      // The archive takes over the source only when FileAdd succeeds; after a failure it still has
      // to be freed here.
      if (src) z->SourceFree(src);
      ok = false;
    } else {
      z->SetFileCompression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 3);
    }
    // Close is the step that compresses and writes, so a full disk shows up here and not at
    // FileAdd.
    if (ok) ok = z->Close(zip) == 0;
    else z->Discard(zip);
  }
  // The archive is put in place by the one whole-file writer, which checks
  // the target and keeps the old file when the writing fails.
  std::vector<uint8_t> archive;
  int io = 0;
  if (ok) ok = ReadFileBytes(temp, archive, io);
  ::unlink(temp.c_str());
  if (!ok) return DocumentNotWritten(ArchiveName, 101);
  return WriteWholeFile(ArchiveName, archive);
}

namespace {

// Why an archive could not be opened, in words for the message.
std::string ZipOpenErrorText(int error) {
  switch (error) {
    case ZIP_ER_NOZIP: return "(not a compressed document)";
    case ZIP_ER_INCONS: case ZIP_ER_CRC: return "(the archive is damaged)";
    case ZIP_ER_READ: case ZIP_ER_SEEK: return "(a read error)";
    case ZIP_ER_MEMORY: return "(out of memory)";
  }
  // Error 0 means that Open was never reached, because the caller starts with 0 and skips the call
  // when there is no library.
  return error == 0 ? "(the zip library cannot be loaded)" : "(zip error " + std::to_string(error) + ")";
}

}  // namespace

bool ExtractCompressedDocument(const std::string& ArchiveName, std::vector<uint8_t>& Document) {
  Document.clear();
  int error = 0;
  const TZipLibrary* z = UnzipAvailable() ? ZipLibrary() : nullptr;
  zip_t* zip = z ? z->Open(ArchiveName.c_str(), ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    if (error == ZIP_ER_NOENT || error == ZIP_ER_OPEN) {
      SetMessageParam(1, NotedFileName(ArchiveName));
      DisplayMessage(MessageText(msgNotFound), 0, true);
      ShowIOError(2);
    } else {
      SetMessageParam(1, ZipOpenErrorText(error));
      SetMessageParam(2, NotedFileName(ArchiveName));
      DisplayMessage(MessageText(msgReadFileError), 0, true);
    }
    return false;
  }
  bool ok = false;
  zip_stat_t st;
  z->StatInit(&st);
  // The size stated in the archive is checked against MaxDocumentBytes before memory is reserved
  // for it. An entry without a stated size is refused.
  if (z->NumEntries(zip, 0) >= 1 && z->StatIndex(zip, 0, 0, &st) == 0 &&
      (st.valid & ZIP_STAT_SIZE) && st.size <= MaxDocumentBytes) {
    if (zip_file_t* f = z->FopenIndex(zip, 0, 0)) {
      Document.resize(static_cast<size_t>(st.size));
      const zip_int64_t n = Document.empty() ? 0 : z->Fread(f, Document.data(), Document.size());
      // A short read counts as damage. An empty entry passes with 0 bytes and leaves Document
      // empty.
      ok = n == static_cast<zip_int64_t>(Document.size());
      z->Fclose(f);
    }
  }
  // Nothing was changed in the archive, so it is released with Discard, which writes nothing.
  z->Discard(zip);
  if (!ok) {
    Document.clear();
    SetMessageParam(1, "(its document is missing, too large or damaged)");
    SetMessageParam(2, NotedFileName(ArchiveName));
    DisplayMessage(MessageText(msgReadFileError), 0, true);
  }
  return ok;
}

bool CompressionAvailable(bool Pack) {
  // A hook that is set decides alone; the library is then not asked.
  const bool available = DocumentHooks().ZipCapability ? DocumentHooks().ZipCapability(Pack)
                                                        : Pack ? ZipAvailable() : UnzipAvailable();
  if (available) return true;
  constexpr int msgZipNotEnabled = 620;
  DisplayMessage(MessageText(msgZipNotEnabled), 1, false);
  Run.LastOfferedError = msgZipNotEnabled;
  return false;
}

void SaveDocument(const std::string& FileName, bool SaveAsOld, bool PurgeVars, bool AutoSaveCopy) {
  ResetWriteFailed();
  std::string ext = DocumentExtension(FileName);
  // Without the zip library a compressed document is not written at all.
  if (ext == ".KOZ" && !CompressionAvailable(true)) return;
  if (ext == ".XPT") {
    // An export leaves DocumentSaved and the document's file name as they were.
    WriteXptFile(FileName);
    return;
  }
  if (ext != ".KOV" && ext != ".KOZ" && ext != ".LIB") {
    const bool ok = WriteTextDocument(FileName);
    if (ok && !AutoSaveCopy) {
      // Saved as text the document is that file too: what it names is
      // looked for in its new folder, as for any other save.
      Workspace.DocumentSaved = true;
      Workspace.Document.FileName = FileName;
      NoteDocumentFolder(FileName);
    }
    return;
  }
  // Sections kept byte for byte that this layout cannot hold are not lost
  // without a word (the auto-save copy says nothing each time it runs).
  if (ext != ".LIB" && !AutoSaveCopy) {
    const std::string lost = KeptSectionsLeftOut(SaveAsOld);
    if (!lost.empty()) {
      SetMessageParam(1, lost);
      SetMessageParam(2, NotedFileName(FileName));
      DisplayMessage(MessageText(msgKeptSectionsLeftOut), 4, false);
    }
  }
  // The whole document is built in memory first, so a writer that refuses returns before the
  // target file is touched.
  TByteWriter w;
  const bool written = SaveAsOld ? WriteLegacyDocument(FileName, PurgeVars, w)
                                 : WriteDocument(FileName, PurgeVars, w);
  if (!written) return;
  const bool ok = ext == ".KOZ" ? CompressDocument(FileName, w.Data) : WriteWholeFile(FileName, w.Data);
  if (!ok) return;
  // Reached only after the file is in place. An auto-save copy must not mark the document saved or
  // rename it, or the user's own file would be taken for up to date.
  if (!AutoSaveCopy) {
    Workspace.DocumentSaved = true;
    Workspace.Document.FileName = FileName;
    NoteDocumentFolder(FileName);
    if (DocumentHooks().DocumentNamed) DocumentHooks().DocumentNamed(FileName);
  }
}

}  // namespace kov
