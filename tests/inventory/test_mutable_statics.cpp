// The program's variables of static storage that a run can change: every one
// the built libraries define is either an object of the one list of the
// program's state (core/StateRegistry.h), which ResetEngineState gives back,
// or on the reviewed list of exceptions beside this test, each with its
// reason. Constant tables are declared const, and built by the compiler where
// it can, so they lie in the read-only sections and are not counted.
//
// The objects are found in the libraries' symbol tables: those of the
// sections a program writes to (.data, .bss and their kin, not .data.rel.ro)
// leaving out what the compiler makes beside an object (the guard of a
// function's own object, the personality routine's link). The program links
// every library whole, so that each object and its registration are here,
// and an entry covers the symbols of this program that lie inside the objects
// it names.
#include <gtest/gtest.h>

#include <link.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/CommandState.h"
#include "core/StateRegistry.h"

namespace {

struct TSymbol {
  std::string File;  // the source file of a local symbol, else empty
  std::string Name;  // demangled
  std::string Section;
  uint64_t Address = 0;
  uint64_t Size = 0;
  bool operator<(const TSymbol& o) const { return std::tie(File, Name) < std::tie(o.File, o.Name); }
};

std::string CommandOutput(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return out;
  std::array<char, 65536> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
  return out;
}

// The object symbols of `objdump -t -C -w`: of each member of an archive, or
// of a program (whose locals follow the name of their source file).
std::vector<TSymbol> ObjectSymbols(const std::string& file) {
  std::vector<TSymbol> symbols;
  std::istringstream in(CommandOutput(std::string(KOV_OBJDUMP) + " -t -C -w '" + file + "' 2>/dev/null"));
  std::string line, source;
  while (std::getline(in, line)) {
    // "Evaluate.cpp.o:     file format elf64-x86-64"
    if (const size_t at = line.find(":     file format"); at != std::string::npos) {
      source = line.substr(0, at);
      if (source.size() > 2 && source.ends_with(".o")) source.resize(source.size() - 2);
      continue;
    }
    // 0000000000000000 l    df *ABS*	0000000000000000 Evaluate.cpp
    // 0000000000000020 l     O .bss	0000000000000048 kov::CoreHooks()::hooks
    if (line.size() < 26 || line[16] != ' ') continue;
    const size_t tab = line.find('\t', 25);
    if (tab == std::string::npos) continue;
    const std::string section = line.substr(25, tab - 25);
    std::istringstream rest(line.substr(tab + 1));
    std::string size, name;
    rest >> size >> std::ws;
    std::getline(rest, name);
    if (name.starts_with(".hidden ")) name = name.substr(8);
    if (line[23] == 'f' && section == "*ABS*") {
      source = name;
      continue;
    }
    if (line[23] != 'O') continue;
    TSymbol s;
    s.File = line[17] == 'l' ? source : "";
    s.Name = name;
    s.Section = section;
    s.Address = std::stoull(line.substr(0, 16), nullptr, 16);
    s.Size = std::stoull(size, nullptr, 16);
    symbols.push_back(std::move(s));
  }
  return symbols;
}

// An object a run can change: in a section the program writes to, and
// declared by the source (not made by the compiler beside an object).
bool Mutable(const TSymbol& s) {
  const bool written = s.Section.starts_with(".data") || s.Section.starts_with(".bss") ||
                       s.Section.starts_with(".tdata") || s.Section.starts_with(".tbss");
  return written && !s.Section.starts_with(".data.rel.ro") && !s.Name.starts_with("guard variable for ") &&
         !s.Name.starts_with("DW.ref.");
}

std::string Describe(const TSymbol& s) {
  return (s.File.empty() ? "" : s.File + ": ") + s.Name + " (" + s.Section + ", " + std::to_string(s.Size) +
         " bytes)";
}

// The reviewed exceptions: "name<TAB>reason" a line; a name that ends in '*'
// stands for every name it begins.
struct TAllowed {
  std::string Pattern;
  std::string Reason;
  bool Used = false;
  bool Matches(const std::string& name) const {
    return Pattern.ends_with('*') ? name.starts_with(Pattern.substr(0, Pattern.size() - 1)) : name == Pattern;
  }
};

std::vector<TAllowed> AllowList() {
  std::vector<TAllowed> list;
  std::ifstream in(KOV_INVENTORY_ALLOWED);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    list.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  return list;
}

uintptr_t LoadBias() {
  uintptr_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        *static_cast<uintptr_t*>(data) = info->dlpi_addr;
        return 1;  // the first is the program itself
      },
      &bias);
  return bias;
}

TEST(MutableStatics, EachIsRegisteredWithTheResetOrAllowedWithAReason) {
  // What the libraries define.
  std::set<TSymbol> inventory;
  std::map<std::string, int> perLibrary;
  std::istringstream libraries(KOV_INVENTORY_LIBRARIES);
  std::string library;
  while (std::getline(libraries, library, '|')) {
    const std::vector<TSymbol> symbols = ObjectSymbols(library);
    ASSERT_FALSE(symbols.empty()) << "no symbols read from " << library;
    for (const TSymbol& s : symbols)
      if (Mutable(s) && inventory.insert(s).second) ++perLibrary[library.substr(library.rfind('/') + 1)];
  }
  ASSERT_FALSE(inventory.empty());

  // What the list of the program's state covers, found by address in this
  // program.
  const uintptr_t bias = LoadBias();
  std::map<TSymbol, std::vector<bool>> covered;  // per instance of a name
  std::vector<kov::TStateSpan> spans;
  for (const kov::TStateEntry* e : kov::StateEntries()) spans.insert(spans.end(), e->Objects.begin(), e->Objects.end());
  // (objdump is another process: its /proc/self is not this one's.)
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (const TSymbol& s : ObjectSymbols(self)) {
    if (!inventory.count(s)) continue;
    const uintptr_t at = bias + s.Address;
    bool inside = false;
    for (const kov::TStateSpan& span : spans) {
      const auto begin = reinterpret_cast<uintptr_t>(span.Address);
      if (at >= begin && at + s.Size <= begin + span.Size) inside = true;
    }
    covered[s].push_back(inside);
  }

  std::vector<TAllowed> allowed = AllowList();
  ASSERT_FALSE(allowed.empty()) << KOV_INVENTORY_ALLOWED;
  int registered = 0, excepted = 0;
  std::string unaccounted, both;
  for (const TSymbol& s : inventory) {
    const auto c = covered.find(s);
    const bool isRegistered =
        c != covered.end() && std::find(c->second.begin(), c->second.end(), false) == c->second.end();
    TAllowed* allow = nullptr;
    for (TAllowed& a : allowed)
      if (a.Matches(s.Name)) allow = &a;
    if (allow) allow->Used = true;
    if (isRegistered && allow) both += "  " + Describe(s) + "\n";
    if (isRegistered) ++registered;
    else if (allow) ++excepted;
    else unaccounted += "  " + Describe(s) + "\n";
  }
  EXPECT_TRUE(unaccounted.empty()) << "Variables of static storage that a run can change, neither in the list "
                                      "of the program's state nor allowed (declare a table const or constexpr, "
                                      "register the object beside its definition, or allow it with a reason):\n"
                                   << unaccounted;
  EXPECT_TRUE(both.empty()) << "Registered and allowed as well (take them off the allowed list):\n" << both;
  for (const TAllowed& a : allowed) {
    EXPECT_TRUE(a.Used) << "allowed but defined by no library: " << a.Pattern;
    EXPECT_GE(a.Reason.size(), 20u) << "allowed without a reason: " << a.Pattern;
  }
  std::string counts;
  for (const auto& [name, n] : perLibrary) counts += " " + name + " " + std::to_string(n);
  std::printf("%zu variables of static storage a run can change: %d registered, %d allowed;%s\n",
              inventory.size(), registered, excepted, counts.c_str());
}

}  // namespace
