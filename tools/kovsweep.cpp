// kovsweep: random states of the real fluids given back through every input
// pair of the property functions, each answer judged on its own forward
// values (right, second root, loose, wrong, refused), counted by fluid and
// pair, with the worst cases printed as equations lines for kovsolve.
//
//   kovsweep [--seed N] [--count N] [--fluids A,B,...] [--pairs Th,Pv,...]
//            [--jobs N] [--worst N] [--all-rows] [--cases FILE [--every]] [--list]
//   kovsweep --line-ends [--fluids A,B,...]
//
// --count is the number of states drawn per fluid (200); --jobs the worker
// processes (all processors); --worst the cases printed per verdict (10).
// --cases FILE writes every case that is not right, one per line (fluid,
// pair, equations line); with --every, the right ones too. The table goes to stdout, a progress line to stderr. Exit status 0 when
// nothing was wrong or refused, 1 otherwise, 2 on bad options. A state is
// drawn from the seed, the fluid and its number alone, so a run's cases come
// back with the same seed whatever --jobs, --fluids and --pairs are.
// --checks also puts every state to the checks of what an answer may be at
// all (a quality -100, 0 ... 1 or +100, positive heat capacities, no answer
// depending on an earlier call, no "above the critical point" below Tc and
// Pc) and prints their tallies.
// --line-ends searches the ends of each equation-of-state fluid's own
// saturation line afresh and prints them as the data folder's
// fluids/line-ends.txt holds them (the test of the stored ends says when
// that file is to be written again from this output).
// docs/property-sweep.md has the details.
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "kovsweep.h"

namespace {

using namespace kov::sweep;

// Spreads the sweep over forked worker processes and merges what they find into one table. main
// turns the options into a list of fluids and tasks of at most ten states; a worker takes task
// numbers from a counter in shared memory, runs SweepFluid and writes tagged text lines to its own
// temporary file. Once the workers have ended, ReadResults adds those files into a TMerged, and
// PrintTable prints it and returns the count behind the exit status. Fluid numbers in the lines
// index the vector main builds before the fork, so parent and workers agree on them.
struct TOptions {
  uint64_t Seed = 1001;
  int64_t Count = 200;
  // 0 stands for not given: main then takes the number of processors online. The option itself
  // accepts only 1 and up.
  int Jobs = 0;
  int Worst = 10;
  bool AllRows = false, List = false, Every = false, LineEnds = false;
  std::string CasesFile;
  std::vector<std::string> Fluids;
  // Indexes into AllPairs, not kinds; left empty, main fills in the whole table.
  std::vector<int> Pairs;
};

void Usage(FILE* to = stderr) {
  std::fprintf(to,
               "usage: kovsweep [--seed N] [--count N] [--fluids A,B,...] [--pairs Th,Pv,...] [--jobs N] "
               "[--worst N] [--all-rows] [--cases FILE [--every]] [--near-critical] [--strict] [--checks] [--list] [--line-ends]\n");
}

// Empty items are dropped, so "Th,,Pv," gives Th and Pv.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// Reads the arguments in one pass and stops at the first bad one, leaving O partly filled, so the
// caller must not use it after false. --strict, --checks and --near-critical set globals of
// kov::sweep instead of fields of O; the workers inherit them because parsing comes before the
// fork.
bool ParseOptions(int argc, char** argv, TOptions& O) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i onto the value, so the loop does not read it again as an option; null when the
    // option is the last argument.
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // The conversion must stop at the end of the text and the number reach lo: "12x" is refused,
    // and so is 0 for --count, whose lo is 1.
    const auto number = [&](long long& out, long long lo) {
      const char* v = value();
      char* end = nullptr;
      if (!v) return false;
      out = std::strtoll(v, &end, 10);
      return *end == 0 && out >= lo;
    };
    long long n = 0;
    if (a == "--seed") {
      if (!number(n, 0)) return false;
      O.Seed = static_cast<uint64_t>(n);
    } else if (a == "--count") {
      if (!number(n, 1)) return false;
      O.Count = n;
    } else if (a == "--jobs") {
      if (!number(n, 1)) return false;
      // Each job costs a process and a temporary file, and the cap bounds both: --jobs 1000 starts
      // 256.
      O.Jobs = static_cast<int>(std::min(n, 256LL));
    } else if (a == "--worst") {
      if (!number(n, 0)) return false;
      O.Worst = static_cast<int>(n);
    } else if (a == "--fluids") {
      const char* v = value();
      if (!v) return false;
      O.Fluids = Split(v);
    } else if (a == "--pairs") {
      const char* v = value();
      if (!v) return false;
      for (const std::string& name : Split(v)) {
        int found = -1;
        for (int k = 0; k < PairCount; ++k) {
          const TPair& p = AllPairs[k];
          const auto lower = [](std::string t) {
            // tolower is undefined for negative values other than EOF, which a plain char may
            // hold, hence the cast to unsigned char first.
            for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return t;
          };
          // Either order and any case of the letters will do: "hP" becomes "hp", which is pair Ph
          // read backwards. No two kinds have letters that differ only in case, so this stays
          // unambiguous.
          const std::string ab = lower(PairName(p)), ba = lower(std::string(Letter[p.B]) + Letter[p.A]);
          if (lower(name) == ab || lower(name) == ba) found = k;
        }
        if (found < 0) {
          std::fprintf(stderr, "kovsweep: %s is not a pair the sweep knows\n", name.c_str());
          return false;
        }
        O.Pairs.push_back(found);
      }
    } else if (a == "--cases") {
      const char* v = value();
      if (!v) return false;
      O.CasesFile = v;
    } else if (a == "--every") {
      O.Every = true;
    } else if (a == "--strict") {
      kov::sweep::StrictAnswers = true;
    } else if (a == "--checks") {
      kov::sweep::CheckAnswerKinds = true;
    } else if (a == "--near-critical") {
      kov::sweep::NearCriticalOnly = true;
    } else if (a == "--all-rows") {
      O.AllRows = true;
    } else if (a == "--list") {
      O.List = true;
    } else if (a == "--line-ends") {
      O.LineEnds = true;
    } else {
      std::fprintf(stderr, "kovsweep: %s is not an option\n", a.c_str());
      return false;
    }
  }
  return true;
}

// One piece of work: states [First, Last) of a fluid.
struct TTask {
  // The position in main's vector of described fluids, not the fluid table's index (that is
  // TFluidCase::Index).
  int Fluid;
  int64_t First, Last;
};

// What the workers share: the next task to take, and how far they are.
struct TShared {
  // Ends beyond the number of tasks, since a worker stops only on drawing a number that is too
  // high: 20 tasks and 4 workers that all finish leave it at 24.
  std::atomic<int64_t> NextTask{0};
  std::atomic<int64_t> StatesDone{0};
};

// The parent's totals. ByFluid must have one element per fluid before ReadResults runs, as records
// with a fluid number outside it are skipped. Cases stays null when no case file is open, and the
// case lines are then dropped.
struct TMerged {
  std::vector<TFluidResult> ByFluid;
  std::FILE* Cases = nullptr;
};

// A worker's results as lines of text.
void WriteResults(std::FILE* out, const std::map<int, TFluidResult>& results) {
  // A record is a tag letter, the fluid number and then its figures; W, L, X and N records end
  // with a tab and free text. The text has spaces of its own, so the tab is what marks where it
  // starts. ReadResults takes the fields by position: a change of order here needs the same change
  // there.
  for (const auto& [fluid, r] : results) {
    std::fprintf(out, "S %d %lld %lld %lld\n", fluid, static_cast<long long>(r.StatesMade),
                 static_cast<long long>(r.StatesRefused), static_cast<long long>(r.StatesUndrawn));
    for (int p = 0; p < PairCount; ++p) {
      const TCount& c = r.ByPair[p];
      // Skipping the pair loses no worst case, because SweepFluid counts a verdict before it
      // stores a case for it.
      if (c.Total() == 0) continue;
      std::fprintf(out, "C %d %d", fluid, p);
      for (int64_t n : c.N) std::fprintf(out, " %lld", static_cast<long long>(n));
      std::fprintf(out, " %lld\n", static_cast<long long>(c.OtherMark));
      // An unset case has score -1, while a refusal scores exactly 0, so the test has to let 0
      // through.
      for (int v = 0; v < VerdictCount; ++v)
        if (r.Worst[p][v].Score >= 0)
          std::fprintf(out, "W %d %d %d %.6Lg\t%s\n", fluid, p, v, r.Worst[p][v].Score, r.Worst[p][v].Line.c_str());
    }
    for (int p = 0; p < PairCount; ++p)
      if (r.Slowest[p].Score >= 0)
        std::fprintf(out, "L %d %d %.6Lg\t%s\n", fluid, p, r.Slowest[p].Score, r.Slowest[p].Line.c_str());
    for (const std::string& c : r.Cases) std::fprintf(out, "X %d\t%s\n", fluid, c.c_str());
    const TKindChecks& k = r.Kinds;
    // States is above zero only when CheckKinds ran, so without --checks no K record is written.
    if (k.States)
      std::fprintf(out, "K %d %lld %lld %lld %lld %lld %lld %lld %lld\n", fluid, static_cast<long long>(k.States),
                   static_cast<long long>(k.Calls), static_cast<long long>(k.HeatCalls),
                   static_cast<long long>(k.HeatRefused), static_cast<long long>(k.NegativeHeat),
                   static_cast<long long>(k.BadQuality), static_cast<long long>(k.Depends),
                   static_cast<long long>(k.AboveCritical));
    for (const std::string& n : k.Notes) std::fprintf(out, "N %d\t%s\n", fluid, n.c_str());
  }
}

// Adds one worker's file to M. A fluid's tasks may be spread over several workers and each task
// writes its own records, so counts are summed and worst or slowest cases replaced only by a
// higher score.
void ReadResults(std::FILE* in, TMerged& M) {
  char* line = nullptr;
  size_t cap = 0;
  // getline allocates the buffer and enlarges it as needed, reusing it from line to line; it is
  // freed once, after the loop.
  while (getline(&line, &cap, in) > 0) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    std::istringstream is(s);
    char tag = 0;
    int fluid = 0;
    is >> tag >> fluid;
    if (fluid < 0 || fluid >= static_cast<int>(M.ByFluid.size())) continue;
    TFluidResult& r = M.ByFluid[fluid];
    if (tag == 'S') {
      long long a, b, c;
      is >> a >> b >> c;
      r.StatesMade += a;
      r.StatesRefused += b;
      r.StatesUndrawn += c;
    } else if (tag == 'C') {
      int p;
      is >> p;
      for (int v = 0; v < VerdictCount; ++v) {
        long long n;
        is >> n;
        r.ByPair[p].N[v] += n;
      }
      long long marks = 0;
      is >> marks;
      r.ByPair[p].OtherMark += marks;
    } else if (tag == 'L') {
      int p;
      long double seconds;
      is >> p >> seconds;
      const size_t tab = s.find('\t');
      if (tab != std::string::npos && seconds > r.Slowest[p].Score) r.Slowest[p] = {seconds, s.substr(tab + 1)};
    } else if (tag == 'X') {
      const size_t tab = s.find('\t');
      if (M.Cases && tab != std::string::npos) std::fprintf(M.Cases, "%s\n", s.c_str() + tab + 1);
    } else if (tag == 'K') {
      // The eight figures come in the order WriteResults prints them, and the assignments below
      // rely on it.
      long long v[8] = {};
      for (long long& n : v) is >> n;
      TKindChecks k;
      k.States = v[0];
      k.Calls = v[1];
      k.HeatCalls = v[2];
      k.HeatRefused = v[3];
      k.NegativeHeat = v[4];
      k.BadQuality = v[5];
      k.Depends = v[6];
      k.AboveCritical = v[7];
      r.Kinds.Add(k);
    } else if (tag == 'N') {
      const size_t tab = s.find('\t');
      // Note keeps at most 40 lines for a fluid, so notes read after that are dropped while the K
      // counts still include their failures.
      if (tab != std::string::npos) r.Kinds.Note(s.substr(tab + 1));
    } else if (tag == 'W') {
      int p, v;
      long double score;
      is >> p >> v >> score;
      const size_t tab = s.find('\t');
      // Scores arrive rounded to six digits, so 1.00000001E-3 and 1.00000002E-3 tie here, and the
      // one read first stays.
      if (tab != std::string::npos && score > r.Worst[p][v].Score) r.Worst[p][v] = {score, s.substr(tab + 1)};
    }
  }
  std::free(line);
}

// The column widths repeat those of the heading in PrintTable. The mark column is a part of right,
// not a further verdict: 100 asked may be 97 right (5 of them marked), 2 loose and 1 refused.
void PrintRow(const std::string& fluid, const std::string& pair, const TCount& c, const char* tail = "") {
  std::printf("%-20s %-4s %8lld %8lld %6lld %7lld %7lld %7lld %7lld%s\n", fluid.c_str(), pair.c_str(),
              static_cast<long long>(c.Total()), static_cast<long long>(c.N[vRight]),
              static_cast<long long>(c.OtherMark), static_cast<long long>(c.N[vSecondRoot]),
              static_cast<long long>(c.N[vLoose]), static_cast<long long>(c.N[vWrong]),
              static_cast<long long>(c.N[vRefused]), tail);
}

void Add(TCount& to, const TCount& c) {
  for (int v = 0; v < VerdictCount; ++v) to.N[v] += c.N[v];
  to.OtherMark += c.OtherMark;
}

// Prints the rows by fluid, the sums by pair, the checks if asked for, then the worst and the
// slowest cases. Bad is overwritten, not added to, and loose or second-root answers do not enter
// it.
void PrintTable(const TOptions& O, const std::vector<TFluidCase>& fluids, const std::vector<int>& pairs,
                const TMerged& M, int64_t& Bad) {
  const TTolerances tol;
  std::printf("kovsweep seed %llu, %lld states per fluid; tolerances: pair %.0Le (loose %.0Le), state %.0Le "
              "(near %.0Le)\n",
              static_cast<unsigned long long>(O.Seed), static_cast<long long>(O.Count), tol.Tight, tol.Loose,
              tol.StateTight, tol.StateNear);
  std::printf("%-20s %-4s %8s %8s %6s %7s %7s %7s %7s\n", "fluid", "pair", "asked", "right", "(mark)", "2nd",
              "loose", "wrong", "refused");
  TCount grand, byPair[PairCount];
  for (size_t f = 0; f < fluids.size(); ++f) {
    const TFluidResult& r = M.ByFluid[f];
    TCount total;
    for (int p : pairs) {
      const TCount& c = r.ByPair[p];
      Add(total, c);
      Add(byPair[p], c);
      Add(grand, c);
      // A pair with nothing but right answers gets no row unless --all-rows is given, yet its
      // counts are already in the sums above. A pair that was not asked has no row even then.
      if (c.Total() && (O.AllRows || c.N[vRight] != c.Total())) PrintRow(fluids[f].Name, PairName(AllPairs[p]), c);
    }
    char tail[160];
    std::snprintf(tail, sizeof tail, "   (%lld states; %lld not made, %lld not drawn)",
                  static_cast<long long>(r.StatesMade), static_cast<long long>(r.StatesRefused),
                  static_cast<long long>(r.StatesUndrawn));
    PrintRow(fluids[f].Name, "all", total, tail);
  }
  std::printf("\nby pair, all fluids:\n");
  for (int p : pairs)
    if (byPair[p].Total()) PrintRow("", PairName(AllPairs[p]), byPair[p]);
  PrintRow("all", "all", grand);
  Bad = grand.N[vWrong] + grand.N[vRefused];
  if (CheckAnswerKinds) {
    // The kinds of the answers: every fluid with a failure, then the sums.
    std::printf("\nkinds of answer (--checks): fluid, states, calls, heat calls, refused with words, heat <= 0, "
                "bad quality, depends on an earlier call, 'above the critical point' below Tc and Pc\n");
    TKindChecks all;
    for (size_t f = 0; f < fluids.size(); ++f) {
      const TKindChecks& k = M.ByFluid[f].Kinds;
      all.Add(k);
      if (k.Failures() || O.AllRows)
        std::printf("%-20s %7lld %8lld %7lld %7lld %6lld %6lld %6lld %6lld\n", fluids[f].Name.c_str(),
                    static_cast<long long>(k.States), static_cast<long long>(k.Calls),
                    static_cast<long long>(k.HeatCalls), static_cast<long long>(k.HeatRefused),
                    static_cast<long long>(k.NegativeHeat), static_cast<long long>(k.BadQuality),
                    static_cast<long long>(k.Depends), static_cast<long long>(k.AboveCritical));
    }
    std::printf("%-20s %7lld %8lld %7lld %7lld %6lld %6lld %6lld %6lld\n", "all", static_cast<long long>(all.States),
                static_cast<long long>(all.Calls), static_cast<long long>(all.HeatCalls),
                static_cast<long long>(all.HeatRefused), static_cast<long long>(all.NegativeHeat),
                static_cast<long long>(all.BadQuality), static_cast<long long>(all.Depends),
                static_cast<long long>(all.AboveCritical));
    for (size_t f = 0; f < fluids.size(); ++f)
      for (const std::string& n : M.ByFluid[f].Kinds.Notes) std::printf("  %s\n", n.c_str());
    // Failed checks count as bad too: no wrong or refused answer but three bad qualities gives 3,
    // and exit status 1.
    Bad += all.Failures();
  }

  // The worst cases of each verdict, one per fluid and pair, worst first.
  for (int v : {vWrong, vRefused, vSecondRoot, vLoose}) {
    std::vector<std::pair<long double, std::string>> cases;
    for (size_t f = 0; f < fluids.size(); ++f)
      for (int p : pairs)
        if (M.ByFluid[f].Worst[p][v].Score >= 0) cases.push_back({M.ByFluid[f].Worst[p][v].Score, M.ByFluid[f].Worst[p][v].Line});
    if (cases.empty() || O.Worst == 0) continue;
    // Stability matters for refusals: they all score 0, so they keep the order of fluids and
    // pairs.
    std::stable_sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The heading counts all combinations found, not the lines below it: with 34 of them and
    // --worst 10 it says 34 and ten follow.
    std::printf("\nworst %s (%zu fluid and pair combinations):\n", VerdictName[v], cases.size());
    for (size_t k = 0; k < cases.size() && static_cast<int>(k) < O.Worst; ++k) std::printf("%s\n", cases[k].second.c_str());
  }
  // The slowest inversions (processor time of the call and its judging).
  std::vector<std::pair<long double, std::string>> slow;
  for (size_t f = 0; f < fluids.size(); ++f)
    for (int p : pairs)
      if (M.ByFluid[f].Slowest[p].Score >= 0) slow.push_back({M.ByFluid[f].Slowest[p].Score, M.ByFluid[f].Slowest[p].Line});
  std::stable_sort(slow.begin(), slow.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (!slow.empty() && O.Worst > 0) std::printf("\nslowest (processor time with the judging):\n");
  for (size_t k = 0; k < slow.size() && static_cast<int>(k) < O.Worst; ++k)
    std::printf("%.3Lf s  %s\n", slow[k].first, slow[k].second.c_str());
}

}  // namespace

// The order of the steps matters: options, engine and units come first, then the fluids, then the
// fork, so that every worker starts with the same settings and lists. --list and --line-ends
// return before any worker exists.
int main(int argc, char** argv) {
  // Help is looked for before parsing, so it is printed even beside an option that would be
  // refused.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage(stdout);
      return 0;
    }
  TOptions O;
  if (!ParseOptions(argc, argv, O)) {
    Usage();
    return 2;
  }
  kov::StartBatchEngine(kov::FindDataFolder(argv[0]));
  // Must come before DescribeFluid, which reads the critical temperature of some families through
  // property calls and adds 273.15 to it, taking it to be in C.
  UseFactoryUnits();
  if (O.Fluids.empty()) O.Fluids = RealFluidNames();
  if (O.Pairs.empty())
    for (int k = 0; k < PairCount; ++k) O.Pairs.push_back(k);
  // SlotOfKind gives -1 for a function the table lacks, which must not reach CallFluidSlot. The
  // lookups are also cached here, so the workers inherit them filled.
  for (int k : {kT, kP, kH, kU, kS, kV, kX, kB, kD, kW, kR})
    if (SlotOfKind(k) < 0) {
      std::fprintf(stderr, "kovsweep: no property function %s\n", FunctionName[k]);
      return 2;
    }
  // Only fluids that could be described enter, and tasks and results are numbered by this vector:
  // of three names with the second left out, the others are 0 and 1.
  std::vector<TFluidCase> fluids;
  for (const std::string& name : O.Fluids) {
    TFluidCase c;
    std::string why;
    if (DescribeFluid(name, c, why)) {
      fluids.push_back(c);
      if (O.List)
        std::printf("%-20s %-18s Tc %.6Lg K  Pc %.6Lg kPa  T %.6Lg..%.6Lg K  P to %.6Lg kPa\n", c.Name.c_str(),
                    FamilyName[c.Family], c.Tc, c.Pc, c.TLow, c.THigh, c.PMax);
    } else {
      std::fprintf(stderr, "kovsweep: %s left out: %s\n", name.c_str(), why.c_str());
    }
  }
  if (O.List) return 0;
  if (fluids.empty()) return 2;
  if (O.LineEnds) {
    // Being sorted by key, the lines come out in the same order whatever the order of the fluids.
    std::map<std::string, std::string> lines;  // by file and evaluation
    for (const TFluidCase& c : fluids) {
      auto f = kov::CreateFluidObject(c.Index);
      auto* hf = dynamic_cast<kov::THelmholtzFluid*>(f.get());
      if (!hf || !hf->DataOK) continue;
      const int own = hf->OwnTerms ? 1 : 0;
      // Fluids may share a data file and still differ in whose terms they evaluate, so the key
      // holds both; a second fluid with the same key is skipped before the costly search.
      const std::string key = hf->Data->FileName + " " + std::to_string(own);
      if (lines.count(key)) continue;
      hf->SearchLineEnds();
      lines[key] = kov::LineEndsLine(*hf->Data, own);
    }
    std::printf("# The ends of each equation's own saturation line near Tc, as kovsweep --line-ends\n"
                "# searches them: file, evaluation (0 the data's terms, 1 the fluid type's own), the\n"
                "# file's hash, the temperature (K) from which the phase-equilibrium search finds none,\n"
                "# the one from which it finds no two distinct phases, and the line's highest pressure\n"
                "# (kPa), as hexadecimal floating point; -1 where not searched.\n");
    for (const auto& [key, line] : lines) std::printf("%s\n", line.c_str());
    return 0;
  }

  std::vector<TTask> tasks;
  // Small tasks even out slow and fast fluids between the workers. The last one may be shorter: a
  // count of 25 gives [0, 10), [10, 20) and [20, 25).
  const int64_t chunk = 10;
  for (size_t f = 0; f < fluids.size(); ++f)
    for (int64_t first = 0; first < O.Count; first += chunk)
      tasks.push_back({static_cast<int>(f), first, std::min(O.Count, first + chunk)});
  const int64_t totalStates = static_cast<int64_t>(fluids.size()) * O.Count;
  // sysconf returns -1 when it cannot tell, and max turns that into one worker.
  const int jobs = O.Jobs > 0 ? O.Jobs : std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));

  // Ordinary memory would become a private copy in each process after fork; with MAP_SHARED all of
  // them change the same two counters.
  auto* shared = static_cast<TShared*>(
      mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (shared == MAP_FAILED) {
    std::perror("kovsweep: mmap");
    return 2;
  }
  // Constructs the counters in the mapped memory once, before any fork: doing it in a worker would
  // set NextTask back to 0 and hand out tasks twice.
  new (shared) TShared();
  TTolerances tol;
  std::vector<std::FILE*> outputs;
  std::vector<pid_t> workers;
  const auto start = std::chrono::steady_clock::now();
  for (int w = 0; w < jobs; ++w) {
    // Opened before the fork so that parent and worker hold the same open file; it has no name to
    // pass on and disappears when closed.
    std::FILE* out = std::tmpfile();
    if (!out) {
      std::perror("kovsweep: tmpfile");
      return 2;
    }
    // A forked process inherits copies of unwritten stdio buffers; emptying them first leaves no
    // text that could come out twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("kovsweep: fork");
      return 2;
    }
    if (pid == 0) {
      // Each task's results are written when it ends: a worker that dies
      // loses only the task it was on.
      for (;;) {
        const int64_t t = shared->NextTask.fetch_add(1);
        if (t >= static_cast<int64_t>(tasks.size())) break;
        const TTask& task = tasks[t];
        // A fresh map for each task: ReadResults sums the records, so results carried over from an
        // earlier task would be written and counted again.
        std::map<int, TFluidResult> results;
        results[task.Fluid].KeepCases = !O.CasesFile.empty();
        results[task.Fluid].KeepRight = O.Every && !O.CasesFile.empty();
        // The callback runs after every state, also one not drawn or refused, which is how the
        // progress count can reach the total.
        SweepFluid(fluids[task.Fluid], O.Seed, task.First, task.Last, O.Pairs, tol, results[task.Fluid],
                   [&] { shared->StatesDone.fetch_add(1); });
        WriteResults(out, results);
        std::fflush(out);
      }
      // Leaves without the exit handlers and static destructors copied from the parent. It does
      // not flush stdio either, so the flush after each task is what gets the results into the
      // file.
      _exit(0);
    }
    outputs.push_back(out);
    workers.push_back(pid);
  }
  // Progress until every worker has ended.
  size_t ended = 0;
  bool failed = false;
  std::vector<bool> done(workers.size(), false);
  while (ended < workers.size()) {
    for (size_t w = 0; w < workers.size(); ++w) {
      // A worker already waited for must not be asked about again: waitpid would fail for it, as
      // its process is gone.
      if (done[w]) continue;
      int status = 0;
      // WNOHANG returns 0 at once while the worker is still running, so one slow worker does not
      // hold up the progress line.
      const pid_t r = waitpid(workers[w], &status, WNOHANG);
      if (r == workers[w]) {
        done[w] = true;
        ++ended;
        // Covers a signal as well as a nonzero exit. The tasks that worker had finished are still
        // merged, and the table is printed before main returns 1.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          failed = true;
          std::fprintf(stderr, "\nkovsweep: worker %d ended abnormally (status %d)\n", static_cast<int>(workers[w]),
                       status);
        }
      }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "\rkovsweep: %lld of %lld states, %d workers, %.0f s ",
                 static_cast<long long>(shared->StatesDone.load()), static_cast<long long>(totalStates), jobs, secs);
    // With no descriptors poll is just a half-second sleep, left out once the last worker has
    // ended.
    if (ended < workers.size()) poll(nullptr, 0, 500);
  }
  std::fprintf(stderr, "\n");
  TMerged merged;
  merged.ByFluid.resize(fluids.size());
  // When the file cannot be opened Cases stays null: the run goes on, and the table is printed
  // without a case file.
  if (!O.CasesFile.empty() && !(merged.Cases = std::fopen(O.CasesFile.c_str(), "w")))
    std::fprintf(stderr, "kovsweep: cannot write %s\n", O.CasesFile.c_str());
  for (std::FILE* out : outputs) {
    // After fork both processes share one file position, which the worker's writes have moved to
    // the end; reading has to start from the beginning.
    std::rewind(out);
    ReadResults(out, merged);
    std::fclose(out);
  }
  if (merged.Cases) std::fclose(merged.Cases);
  int64_t bad = 0;
  PrintTable(O, fluids, O.Pairs, merged, bad);
  if (failed) {
    std::printf("\nsome workers ended abnormally: their states are missing from the counts\n");
    return 1;
  }
  return bad > 0 ? 1 : 0;
}
