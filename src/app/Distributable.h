// Distributable programs: a copy of the program's own executable with a
// bundle appended (units, constants, an optional start-up picture, the
// packaged documents, the factory settings, the directory record and the end
// mark). The builder writes one; at start-up the program looks at its own
// file (/proc/self/exe), and a bundle that is damaged or cut short is refused
// before anything starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/DistributableInfo.h"

namespace kov {

// What the running program carries (start-up fills it; the windows read it).
struct TDistributableState {
  TDistributableInfo Info;
  int ProgramNo = 1;          // the packaged program in use (1..100)
  std::string ProgramFile;    // the program's own file
  std::string ProgramFolder;  // its folder, with a trailing "/"
};
TDistributableState& Distributable();

// The end of the ELF image in a program file: the furthest byte that its
// headers, sections and segments name. 0 when the file is no ELF file.
int64_t ElfImageEnd(const std::string& file);

enum class TBundleState { Ordinary, Bundle, Damaged };
struct TBundleCheck {
  TBundleState State = TBundleState::Ordinary;
  TDistributableInfo Info;
  std::string Problem;  // Damaged: what is wrong, in a few words
};
// Looks at File (normally the program itself). Ordinary: nothing is appended
// to its executable image. Bundle: the end mark, the record, the stored
// lengths and the check all agree. Damaged: data follow the image but do not
// form a whole bundle (cut short, changed, or a record that does not fit).
TBundleCheck CheckProgramBundle(const std::string& file);

// The start-up side: when File carries a whole bundle, sets DistributableMode,
// keeps the record and where the units and constants blocks are, and returns
// true; the defaults reader then takes its block from the bundle.
// Damaged: Refused, without a message (the program's start, which looks
// first, has refused to run and said why).
enum class TBundleStart { Ordinary, Distributable, Refused };
TBundleStart StartFromProgramFile(const std::string& file);
// The defaults reader's look at the program file (installed as
// CoreHooks().ReadBundleDefaults): -1 no bundle (a damaged one included: the
// program's start has refused it already), 1 the bundle's defaults block was
// read, 0 it could not be.
int ReadBundleDefaults(const std::string& file, bool startup);
// The program's own file (/proc/self/exe).
std::string RunningProgramFile();

// The document of the program in use (stepping down to the nearest lower
// slot that holds one); false when there is none or it cannot be read.
bool ReadPackagedDocument(std::vector<uint8_t>& bytes);
// True when Name is the running distributable program's own file: the
// document reader then reads the packaged document.
bool IsRunningBundle(const std::string& name);
// The name of the document ReadPackagedDocument reads (as packaged, without
// folder); "" when there is none.
std::string PackagedDocumentName();
// The variable-information file that goes with a packaged document: Name
// with its ".KOV" (in any letter case) and whatever follows replaced by
// ".VAR"; "" when Name holds no ".KOV".
std::string CompanionVarName(const std::string& name);
// Where that file of the program in use lies: looked for in the current
// folder and the search folders, then beside the program; "" when absent.
std::string LocateCompanionVarFile();

// ---- Building --------------------------------------------------------------
struct TBuildRequest {
  std::string ProgramFile;   // the executable copied (normally the running one)
  std::string TargetName;    // the distributable program to write (file system's name)
  std::string FigureFile;    // the start-up picture (start-up kinds 2 to 4; file system's name)
  std::string Password;      // "" none; stored as a salted hash
  uint32_t PasswordRounds = PasswordHashRounds;
  // Keep the hash already in the record (Password is then not used).
  bool KeepPassword = false;
  // Called every 10,000 bytes of a packaged document (keeps a window alive).
  void (*Poll)() = nullptr;
};
// Builds the target from Info (its slots hold the documents' full names; the
// builder stores their bare names and the offsets). The file is written
// under a temporary name in the target's folder and renamed when complete, so
// a failure leaves no partial program. On failure Message holds the reason
// (message 1381, 1382, 1384 or 1385 with its parameters) and false is
// returned. A record with no packaged document is refused (1385).
bool BuildDistributable(const TBuildRequest& request, TDistributableInfo& info, std::string& message);
// True when some slot names a document to package (not empty, not "-").
bool HasPackagedDocument(const TDistributableInfo& info);

// The target name from the typed "EXE Name": 0 accepted (Target set), 1 the
// extension is not ".EXE" (message 420), 2 no name before ".EXE" (a beep).
int DistributableTargetName(const std::string& typed, std::string& target);
// The start-up kind of a figure file by its extension: 2 ".BMP", 3 ".WMF",
// 4 ".JPG"; 0 for any other.
int FigureKind(const std::string& name);

// The zip step: a copy of the built program in ExeDir, "myFiles.txt" with the
// copied files and the target, the archive of the target with ".zip" holding
// those files relative to the target's folder, then the listed files, the
// created folders (innermost first, at most 21 passes) and "myFiles.txt"
// removed. False when the archive could not be written (then nothing is
// removed).
bool ZipDistributable(const std::string& target, const std::string& exeDir,
                      std::vector<std::string> copiedFiles,
                      const std::vector<std::string>& createdFolders);

// ---- The library notice --------------------------------------------------
// The subfolders of Folder (names not beginning with "." and, as the pattern
// "*." finds them, without a "." in them), in name order.
std::vector<std::string> LibrarySubfolders(const std::string& folder);
// Copies the tree From into To: files that exist at the destination are
// skipped; every file copied and every folder made is listed. False when a
// folder could not be made (that tree's copy then ends) or a file failed.
bool CopyDirectory(const std::string& from, const std::string& to,
                   std::vector<std::string>& copiedFiles, std::vector<std::string>& createdFolders);

}  // namespace kov
