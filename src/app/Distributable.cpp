#include "app/Distributable.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/ZipLibrary.h"
#include "core/QuotedParam.h"
#include "core/BinaryIO.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/NotedFileNames.h"
#include "units/NamedConstants.h"
#include "units/UnitTables.h"
#include "units/UnitsList.h"

namespace kov {

namespace fs = std::filesystem;

namespace {

constexpr int TrailerSize = 4;
constexpr int64_t RecordFromEnd = DistributableRecordSize + TrailerSize;  // 82,202

int64_t FileSize(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool ReadRange(const std::string& file, int64_t from, int64_t count, std::vector<uint8_t>& out) {
  out.assign(static_cast<size_t>(std::max<int64_t>(count, 0)), 0);
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(from);
  in.read(reinterpret_cast<char*>(out.data()), count);
  return in.gcount() == count;
}

// The check of a bundle: CRC-32 of the bundle bytes before the record, then of
// the record with its check field zeroed.
uint32_t BundleCrc(std::vector<uint8_t> bundle) {
  const size_t record = bundle.size() - static_cast<size_t>(RecordFromEnd);
  std::memset(bundle.data() + record + DistributableCheckOffset, 0, 4);
  return Crc32(bundle.data(), bundle.size() - TrailerSize);
}

}  // namespace

TDistributableState& Distributable() {
  static TDistributableState state;
  return state;
}
static TStateRegistration distributableEntry{StateValue("Distributable", "app/Distributable.h", TStateKind::Singleton, slApp, Distributable())};

int64_t ElfImageEnd(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return 0;
  if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64) return 0;
  uint64_t end = sizeof h;
  end = std::max<uint64_t>(end, h.e_phoff + uint64_t{h.e_phnum} * h.e_phentsize);
  end = std::max<uint64_t>(end, h.e_shoff + uint64_t{h.e_shnum} * h.e_shentsize);
  for (int i = 0; i < h.e_phnum; ++i) {
    Elf64_Phdr p{};
    in.seekg(static_cast<std::streamoff>(h.e_phoff + uint64_t(i) * h.e_phentsize));
    if (!in.read(reinterpret_cast<char*>(&p), sizeof p)) return 0;
    end = std::max<uint64_t>(end, p.p_offset + p.p_filesz);
  }
  for (int i = 0; i < h.e_shnum; ++i) {
    Elf64_Shdr s{};
    in.seekg(static_cast<std::streamoff>(h.e_shoff + uint64_t(i) * h.e_shentsize));
    if (!in.read(reinterpret_cast<char*>(&s), sizeof s)) return 0;
    if (s.sh_type != SHT_NOBITS) end = std::max<uint64_t>(end, s.sh_offset + s.sh_size);
  }
  return static_cast<int64_t>(end);
}

TBundleCheck CheckProgramBundle(const std::string& file) {
  TBundleCheck c;
  const int64_t size = FileSize(file);
  if (size < 0) return c;
  const int64_t image = ElfImageEnd(file);
  // Nothing after the executable image: an ordinary program file.
  if (image > 0 && size <= image) return c;
  auto damaged = [&](const std::string& why) {
    c.State = TBundleState::Damaged;
    c.Problem = why;
    return c;
  };
  std::vector<uint8_t> mark;
  if (size < TrailerSize || !ReadRange(file, size - TrailerSize, TrailerSize, mark)) {
    return image > 0 ? damaged("it cannot be read") : c;
  }
  TByteReader mr(mark);
  if (mr.I32() != DistributableTrailerMark) {
    // Without an executable image to measure, a file without the mark is
    // simply no distributable program.
    return image > 0 ? damaged("its end mark is missing: the file was cut short") : c;
  }
  if (size < RecordFromEnd + (image > 0 ? image : 0)) return damaged("it is too short for its record");
  std::vector<uint8_t> record;
  if (!ReadRange(file, size - RecordFromEnd, DistributableRecordSize, record)) return damaged("it cannot be read");
  TByteReader rr(record);
  if (!ReadDistributableInfo(rr, c.Info)) return damaged("its record cannot be read");
  const TDistributableInfo& d = c.Info;
  const int64_t length = d.ProgramLength;
  if (length <= 0 || (image > 0 && length != image) || length > size - RecordFromEnd)
    return damaged("its program length does not fit");
  if (d.BundleLength != size - length) return damaged("its length does not match the record");
  std::vector<uint8_t> bundle;
  if (!ReadRange(file, length, size - length, bundle)) return damaged("it cannot be read");
  if (BundleCrc(bundle) != d.BundleCheck) return damaged("its contents do not match their check");
  const int64_t recordStart = size - RecordFromEnd;
  auto inside = [&](int64_t at) { return at == 0 || (at >= length && at < recordStart); };
  bool offsetsFit = d.UnitsOffset >= length && d.UnitsOffset < recordStart &&
                    d.DefaultsOffset >= length && d.DefaultsOffset < recordStart &&
                    inside(d.ConstantsOffset) && inside(d.FigureOffset);
  for (const TDistributableSlot& s : d.Slots) offsetsFit = offsetsFit && inside(s.DocumentOffset);
  if (!offsetsFit) return damaged("a block lies outside the bundle");
  c.State = TBundleState::Bundle;
  return c;
}

std::string RunningProgramFile() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

TBundleStart StartFromProgramFile(const std::string& file) {
  const TBundleCheck c = CheckProgramBundle(file);
  if (c.State == TBundleState::Ordinary) return TBundleStart::Ordinary;
  if (c.State == TBundleState::Damaged) return TBundleStart::Refused;
  TDistributableState& s = Distributable();
  s.Info = c.Info;
  s.ProgramFile = file;
  s.ProgramFolder = fs::path(file).parent_path().string() + "/";
  Run.DistributableMode = true;
  UnitTables.BundleProgramFile = file;
  UnitTables.BundleUnitBlockOffset = c.Info.UnitsOffset;
  UnitTables.BundleConstantsOffset = c.Info.ConstantsOffset;
  return TBundleStart::Distributable;
}

int ReadBundleDefaults(const std::string& file, bool startup) {
  if (StartFromProgramFile(file) != TBundleStart::Distributable) return -1;
  std::vector<uint8_t> block;
  const TDistributableInfo& d = Distributable().Info;
  const int64_t size = FileSize(file);
  const int64_t count = std::min<int64_t>(DefaultsBlockSize, size - RecordFromEnd - d.DefaultsOffset);
  if (count <= 0 || !ReadRange(file, d.DefaultsOffset, count, block)) return 0;
  TByteReader r(block);
  return ReadDefaultsBlock(r, startup) ? 1 : 0;
}

bool IsRunningBundle(const std::string& name) {
  const TDistributableState& s = Distributable();
  if (!Run.DistributableMode || s.ProgramFile.empty()) return false;
  std::error_code ec;
  return name == s.ProgramFile || fs::equivalent(name, s.ProgramFile, ec);
}

bool ReadPackagedDocument(std::vector<uint8_t>& bytes) {
  const TDistributableState& s = Distributable();
  int no = std::clamp(s.ProgramNo, 1, DistributableSlotCount);
  while (no > 1 && s.Info.Slot(no).DocumentOffset == 0) --no;
  const int64_t start = s.Info.Slot(no).DocumentOffset;
  if (start <= 0) return false;
  // The document ends where the next block begins: a later document or the
  // defaults block.
  int64_t end = s.Info.DefaultsOffset;
  for (const TDistributableSlot& slot : s.Info.Slots)
    if (slot.DocumentOffset > start && slot.DocumentOffset < end) end = slot.DocumentOffset;
  if (end <= start) return false;
  return ReadRange(s.ProgramFile, start, end - start, bytes);
}

namespace {
// The slot of the program in use that holds a document (stepping down to the
// nearest lower slot that holds one); 0 none.
int PackagedSlot() {
  const TDistributableState& s = Distributable();
  int no = std::clamp(s.ProgramNo, 1, DistributableSlotCount);
  while (no > 1 && s.Info.Slot(no).DocumentOffset == 0) --no;
  return s.Info.Slot(no).DocumentOffset > 0 ? no : 0;
}
}  // namespace

std::string PackagedDocumentName() {
  const int no = PackagedSlot();
  return no > 0 ? BareFileName(Distributable().Info.Slot(no).FileName) : std::string();
}

std::string CompanionVarName(const std::string& name) {
  const size_t at = UpperAscii(name).find(".KOV");
  if (at == std::string::npos) return std::string();
  return name.substr(0, at) + ".VAR";
}

std::string LocateCompanionVarFile() {
  // The slot holds the document's name as the program's text (the set-up
  // dialog's box, the bundle's record); beside it on disk is a file-system name.
  const std::string var = CompanionVarName(TextFileName(PackagedDocumentName()));
  if (var.empty()) return std::string();
  // The extension as written, then in lower case (this file system tells
  // case apart).
  const std::string lower = var.substr(0, var.size() - 4) + ".var";
  for (const std::string& name : {var, lower}) {
    std::string found = LocatedFilePath(name);
    if (found.empty() && !Distributable().ProgramFolder.empty()) {
      std::error_code ec;
      const std::string beside = Distributable().ProgramFolder + name;
      if (fs::is_regular_file(beside, ec)) found = beside;
    }
    if (!found.empty()) return found;
  }
  return std::string();
}

// ---- Building --------------------------------------------------------------

int DistributableTargetName(const std::string& typed, std::string& target) {
  const size_t sep = typed.find_last_of("/\\");
  const size_t dot = typed.find_last_of('.');
  std::string ext;
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) ext = typed.substr(dot, 4);
  if (!ext.empty() && UpperAscii(ext) != ".EXE") return 1;
  target = ext.empty() ? typed + ".EXE" : typed;
  if (UpperAscii(BareFileName(target)) == ".EXE") return 2;
  return 0;
}

int FigureKind(const std::string& name) {
  const size_t sep = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return 0;
  const std::string ext = UpperAscii(name.substr(dot, 4));
  if (ext == ".BMP") return 2;
  if (ext == ".WMF") return 3;
  if (ext == ".JPG") return 4;
  return 0;
}

bool HasPackagedDocument(const TDistributableInfo& info) {
  for (const TDistributableSlot& slot : info.Slots)
    if (slot.Packaged()) return true;
  return false;
}

bool BuildDistributable(const TBuildRequest& request, TDistributableInfo& info, std::string& message) {
  auto fail = [&](int number, const std::string& p1, const std::string& p2 = std::string()) {
    // The message is the program's text; the box that shows it shows the
    // file's name as the file system has it.
    SetLiteralMessageParam(1, NotedFileName(p1));
    SetMessageParam(2, p2);
    message = MessageText(number);
    return false;
  };
  // A program without a document would only say, when started, that it
  // cannot find what it was built to open.
  if (!HasPackagedDocument(info)) return fail(msgDistributableWithoutDocument, request.TargetName);
  // Only the executable image is copied: a program that carries a bundle
  // itself passes on none of it.
  const int64_t size = FileSize(request.ProgramFile);
  int64_t length = ElfImageEnd(request.ProgramFile);
  if (length <= 0 || length > size) length = size;
  std::vector<uint8_t> program;
  if (size <= 0 || !ReadRange(request.ProgramFile, 0, length, program))
    return fail(msgDistributableProgramUnreadable, request.ProgramFile);

  TByteWriter bundle;
  const auto at = [&] { return static_cast<int32_t>(length + static_cast<int64_t>(bundle.Size())); };
  info.Version = DistributableInfoVersion;
  info.ProgramLength = static_cast<int32_t>(length);
  if (!request.KeepPassword) info.Password = MakePasswordHash(request.Password, request.PasswordRounds);
  info.ClearPassword.clear();
  info.Tail[3] = 0;
  info.Tail[10] = info.Tail[11] = 0;
  info.UnitsOffset = at();
  WriteUnitBlock(bundle);
  info.ConstantsOffset = at();
  WriteConstantsBlock(bundle);
  info.FigureOffset = at();
  std::vector<uint8_t> figure;
  int io = 0;
  if (info.StartupKind >= 2 && info.StartupKind <= 4 && FileExistsOnPath(request.FigureFile) &&
      ReadFileBytes(request.FigureFile, figure, io) && !figure.empty()) {
    bundle.Bytes(figure.data(), figure.size());
  } else {
    bundle.I32(0);
  }
  info.SlotCount = DistributableSlotCount;
  for (TDistributableSlot& slot : info.Slots) {
    if (!slot.Packaged()) {
      slot.DocumentOffset = 0;
      continue;
    }
    std::vector<uint8_t> doc;
    // The slot's name is the program's text (the set-up dialog's box).
    const std::string document = TextFileName(slot.FileName);
    if (!ReadFileBytes(document, doc, io) || doc.empty())
      return fail(msgDistributableDocumentUnreadable, document);
    slot.DocumentOffset = at();
    for (size_t done = 0; done < doc.size(); done += 10000) {
      const size_t n = std::min<size_t>(10000, doc.size() - done);
      bundle.Bytes(doc.data() + done, n);
      if (request.Poll) request.Poll();
    }
    slot.FileName = BareFileName(slot.FileName);
  }
  info.DefaultsOffset = at();
  WriteDefaultsFile("", true, &bundle);
  const size_t recordAt = bundle.Size();
  info.BundleLength = static_cast<int32_t>(bundle.Size() + RecordFromEnd);
  info.BundleCheck = 0;
  WriteDistributableInfo(bundle, info);
  bundle.I32(DistributableTrailerMark);
  info.BundleCheck = BundleCrc(bundle.Data);
  TByteWriter check;
  check.I32(static_cast<int32_t>(info.BundleCheck));
  std::memcpy(bundle.Data.data() + recordAt + DistributableCheckOffset, check.Data.data(), 4);

  // Written whole under a temporary name, then put in place. The name is
  // the file system's, as the set-up dialog took it from its box.
  std::error_code ec;
  const fs::path target = fs::absolute(request.TargetName, ec);
  const fs::path folder = target.parent_path();
  if (!fs::exists(folder, ec)) fs::create_directory(folder, ec);
  std::string whole(program.begin(), program.end());
  whole.append(bundle.Data.begin(), bundle.Data.end());
  if (!WriteFileReplacing(target.string(), whole, io)) {
    const std::string kind = NonRegularWriteTarget(target.string());
    const int e = io == 101 ? ENOSPC : io == 5 ? EACCES : io == 3 ? ENOENT : EIO;
    return fail(msgDistributableNotWritten, target.string(),
                kind.empty() ? std::strerror(e) : "it is " + kind + ", not a regular file");
  }
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ec);
  return true;
}

// ---- Zip step ------------------------------------------------------------------

bool ZipDistributable(const std::string& target, const std::string& exeDir,
                      std::vector<std::string> copiedFiles,
                      const std::vector<std::string>& createdFolders) {
  std::error_code ec;
  // The program's name is the file system's, as the build was given it.
  const fs::path t = fs::absolute(target, ec);
  const fs::path folder = t.parent_path();
  if (!exeDir.empty()) {
    const fs::path copy = fs::path(exeDir) / t.filename();
    if (!fs::equivalent(copy, t, ec)) fs::copy_file(t, copy, fs::copy_options::overwrite_existing, ec);
  }
  copiedFiles.push_back(t.string());
  const fs::path list = folder / "myFiles.txt";
  std::string listed;
  for (const std::string& f : copiedFiles) listed += f + "\n";
  int io = 0;
  if (!WriteFileReplacing(list.string(), listed, io)) return false;
  fs::path archive = t;
  archive.replace_extension(".zip");
  std::vector<std::pair<std::string, std::string>> entries;  // stored name, file
  for (const std::string& f : copiedFiles) {
    const fs::path rel = fs::relative(f, folder, ec);
    entries.emplace_back(ec || rel.empty() ? fs::path(f).filename().string() : rel.generic_string(), f);
  }
  if (!PackFilesToZip(archive.string(), entries)) {
    fs::remove(list, ec);
    return false;
  }
  for (const std::string& f : copiedFiles) fs::remove(f, ec);
  for (int pass = 0; pass < 21; ++pass) {
    bool existed = false;
    for (const std::string& d : createdFolders) {
      if (!fs::exists(d, ec)) continue;
      existed = true;
      fs::remove(d, ec);  // only when empty: a folder holding a subfolder goes later
    }
    if (!existed) break;
  }
  fs::remove(list, ec);
  return true;
}

// ---- The library notice ------------------------------------------------------

std::vector<std::string> LibrarySubfolders(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || name.find('.') != std::string::npos) continue;
    if (it->is_directory(ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool CopyDirectory(const std::string& from, const std::string& to,
                   std::vector<std::string>& copiedFiles, std::vector<std::string>& createdFolders) {
  std::error_code ec;
  if (fs::equivalent(from, to, ec)) return true;
  if (!fs::exists(to, ec)) {
    if (!fs::create_directory(to, ec)) return false;
    createdFolders.push_back(to);
  }
  bool ok = true;
  std::vector<std::string> subfolders;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code e2;
    if (it->is_regular_file(e2)) {
      const fs::path dest = fs::path(to) / name;
      if (fs::exists(dest, e2)) continue;
      if (fs::copy_file(it->path(), dest, e2)) copiedFiles.push_back(dest.string());
      else ok = false;
    } else if (it->is_directory(e2) && !name.empty() && name[0] != '.' &&
               name.find('.') == std::string::npos) {
      subfolders.push_back(name);
    }
  }
  std::sort(subfolders.begin(), subfolders.end());
  for (const std::string& name : subfolders)
    ok = CopyDirectory(from + "/" + name, to + "/" + name, copiedFiles, createdFolders) && ok;
  return ok;
}

}  // namespace kov
