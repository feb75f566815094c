// The large-system benchmark with its anchor: the whole kovsolve process
// (start-up, compile and solve of a generated text) against the whole process
// of SUNDIALS KINSOL with the KLU sparse solver on the same equations (this
// program started again as `kov_vs_kinsol --kinsol K ROOTS`: set-up and solve,
// analytic Jacobian, full Newton steps, a new Jacobian every iteration). Both
// are timed and their peak memory read by wait4. Each figure is the least of
// several runs, since the machine may be busy with other work; the load
// average is printed with the table.
//
//   kov_vs_kinsol [KOVSOLVE] [RUNS]
//
// The problems:
//   chain N:       x[i]^3 + 2*x[i] - 0.5*x[i-1] - 0.5*x[i+1] = 1 (the neighbours
//                  that exist), N = 1,000, 3,000, 10,000 and 12,000; the growth
//                  of the time with N is fitted as a power of N
//   independent:   x_i + 0.1*x_i^2 = i, i = 1..10,000
//   dense 200:     x[i]^2 + 10*x[i] + sum_j c(i,j)*x[j] = i/10 with
//                  c(i,j) = 0.001*(1 + (i*j mod 10)), 200 unknowns
//   grid n x n:    steady conduction on n x n cells (n = 60, 100) with unit
//                  conductance between neighbours, a source of 0.01 in every
//                  cell, and every outer face radiating (T^4 - 1) to the
//                  surroundings: sum over the neighbours (T[nb] - T[i,j]) +
//                  0.01 - f*(T[i,j]^4 - 1) = 0, f the cell's outer faces
// Each start from 1. The roots of both programs are compared as well.
#include <kinsol/kinsol.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_klu.h>
#include <sunmatrix/sunmatrix_sparse.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

enum class TKind { Chain, Independent, Dense, Grid };

struct TProblem {
  std::string Label;
  TKind Kind;
  int N;  // unknowns; a grid's side is Side
  int Side = 0;
};

constexpr double GridSource = 0.01;

// The neighbours of grid cell (i, j) (0-based) that exist, as unknown indices.
int GridNeighbours(int side, int i, int j, int nb[4]) {
  int m = 0;
  if (i > 0) nb[m++] = (i - 1) * side + j;
  if (i < side - 1) nb[m++] = (i + 1) * side + j;
  if (j > 0) nb[m++] = i * side + j - 1;
  if (j < side - 1) nb[m++] = i * side + j + 1;
  return m;
}

double Coefficient(int i, int j) { return 0.001 * (1 + (i * j) % 10); }  // 1-based

std::string Text(const TProblem& p) {
  std::ostringstream t;
  const int n = p.N;
  for (int i = 1; i <= n; ++i) {
    switch (p.Kind) {
      case TKind::Chain:
        t << "x[" << i << "]^3 + 2*x[" << i << "]";
        if (i > 1) t << " - 0.5*x[" << i - 1 << "]";
        if (i < n) t << " - 0.5*x[" << i + 1 << "]";
        t << " = 1\r\n";
        break;
      case TKind::Independent:
        t << "x_" << i << " + 0.1*x_" << i << "^2 = " << i << "\r\n";
        break;
      case TKind::Dense: {
        t << "x[" << i << "]^2 + 10*x[" << i << "]";
        for (int j = 1; j <= n; ++j) {
          char c[32];
          std::snprintf(c, sizeof c, "%g", Coefficient(i, j));
          t << " + " << c << "*x[" << j << "]";
        }
        char r[32];
        std::snprintf(r, sizeof r, "%g", i / 10.0);
        t << " = " << r << "\r\n";
        break;
      }
      case TKind::Grid: {
        const int side = p.Side, a = (i - 1) / side, b = (i - 1) % side;
        int nb[4];
        const int m = GridNeighbours(side, a, b, nb);
        for (int k = 0; k < m; ++k)
          t << (k ? " + " : "") << "T[" << nb[k] / side + 1 << "," << nb[k] % side + 1 << "]";
        const std::string self = "T[" + std::to_string(a + 1) + "," + std::to_string(b + 1) + "]";
        t << " - " << m << "*" << self << " + " << GridSource;
        if (m < 4) t << " - " << 4 - m << "*(" << self << "^4 - 1)";
        t << " = 0\r\n";
        break;
      }
    }
  }
  return t.str();
}

// The variable of unknown i (1-based) as kovsolve names it.
std::string Name(const TProblem& p, int i) {
  if (p.Kind == TKind::Grid)
    return "T[" + std::to_string((i - 1) / p.Side + 1) + "," + std::to_string((i - 1) % p.Side + 1) + "]";
  return p.Kind == TKind::Independent ? "x_" + std::to_string(i) : "x[" + std::to_string(i) + "]";
}

// The times of one run: wall clock and processor (user + system) seconds,
// and the peak resident memory in KiB.
struct TTimes {
  double Wall = 1e9, Cpu = 1e9;
  long PeakKiB = 0;
  void KeepLeast(const TTimes& t) {
    Wall = std::min(Wall, t.Wall);
    Cpu = std::min(Cpu, t.Cpu);
    PeakKiB = std::max(PeakKiB, t.PeakKiB);
  }
};

// ---- KINSOL ---------------------------------------------------------------------

int Residual(N_Vector u, N_Vector f, void* data) {
  const TProblem& p = *static_cast<const TProblem*>(data);
  const double* x = N_VGetArrayPointer(u);
  double* F = N_VGetArrayPointer(f);
  const int n = p.N;
  for (int i = 0; i < n; ++i) {
    switch (p.Kind) {
      case TKind::Chain:
        F[i] = x[i] * x[i] * x[i] + 2 * x[i] - (i > 0 ? 0.5 * x[i - 1] : 0) -
               (i < n - 1 ? 0.5 * x[i + 1] : 0) - 1;
        break;
      case TKind::Independent:
        F[i] = x[i] + 0.1 * x[i] * x[i] - (i + 1);
        break;
      case TKind::Dense: {
        double s = x[i] * x[i] + 10 * x[i];
        for (int j = 0; j < n; ++j) s += Coefficient(i + 1, j + 1) * x[j];
        F[i] = s - (i + 1) / 10.0;
        break;
      }
      case TKind::Grid: {
        int nb[4];
        const int m = GridNeighbours(p.Side, i / p.Side, i % p.Side, nb);
        double s = GridSource - m * x[i];
        for (int k = 0; k < m; ++k) s += x[nb[k]];
        const double x2 = x[i] * x[i];
        F[i] = s - (4 - m) * (x2 * x2 - 1);
        break;
      }
    }
  }
  return 0;
}

// The Jacobian by rows (CSR).
int Jacobian(N_Vector u, N_Vector, SUNMatrix J, void* data, N_Vector, N_Vector) {
  const TProblem& p = *static_cast<const TProblem*>(data);
  const double* x = N_VGetArrayPointer(u);
  sunindextype* start = SUNSparseMatrix_IndexPointers(J);
  sunindextype* col = SUNSparseMatrix_IndexValues(J);
  double* v = SUNSparseMatrix_Data(J);
  const int n = p.N;
  sunindextype k = 0;
  for (int i = 0; i < n; ++i) {
    start[i] = k;
    switch (p.Kind) {
      case TKind::Chain:
        if (i > 0) col[k] = i - 1, v[k++] = -0.5;
        col[k] = i, v[k++] = 3 * x[i] * x[i] + 2;
        if (i < n - 1) col[k] = i + 1, v[k++] = -0.5;
        break;
      case TKind::Independent:
        col[k] = i, v[k++] = 1 + 0.2 * x[i];
        break;
      case TKind::Dense:
        for (int j = 0; j < n; ++j)
          col[k] = j, v[k++] = Coefficient(i + 1, j + 1) + (i == j ? 2 * x[i] + 10 : 0);
        break;
      case TKind::Grid: {
        int nb[4];
        const int m = GridNeighbours(p.Side, i / p.Side, i % p.Side, nb);
        // Columns in increasing order: the neighbours come as i-side, i+side,
        // i-1, i+1; the diagonal goes between the lower and the upper ones.
        int cols[5];
        double vals[5];
        int c = 0;
        for (int q = 0; q < m; ++q) cols[c] = nb[q], vals[c++] = 1;
        cols[c] = i, vals[c++] = -m - 4.0 * (4 - m) * x[i] * x[i] * x[i];
        for (int a = 1; a < c; ++a)
          for (int b = a; b > 0 && cols[b - 1] > cols[b]; --b) {
            std::swap(cols[b - 1], cols[b]);
            std::swap(vals[b - 1], vals[b]);
          }
        for (int q = 0; q < c; ++q) col[k] = cols[q], v[k++] = vals[q];
        break;
      }
    }
  }
  start[n] = k;
  return 0;
}

sunindextype NonZeros(const TProblem& p) {
  switch (p.Kind) {
    case TKind::Chain: return 3 * static_cast<sunindextype>(p.N) - 2;
    case TKind::Independent: return p.N;
    case TKind::Grid: return 5 * static_cast<sunindextype>(p.N);
    default: return static_cast<sunindextype>(p.N) * p.N;
  }
}

// Set-up and solve; the roots in Root. False when KINSOL failed.
bool SolveWithKinsol(const TProblem& p, std::vector<double>& root) {
  SUNContext ctx = nullptr;
  SUNContext_Create(nullptr, &ctx);
  N_Vector u = N_VNew_Serial(p.N, ctx);
  N_Vector scale = N_VNew_Serial(p.N, ctx);
  N_VConst(1.0, u);
  N_VConst(1.0, scale);
  SUNMatrix J = SUNSparseMatrix(p.N, p.N, NonZeros(p), CSR_MAT, ctx);
  SUNLinearSolver LS = SUNLinSol_KLU(u, J, ctx);
  void* mem = KINCreate(ctx);
  KINInit(mem, Residual, u);
  KINSetUserData(mem, const_cast<TProblem*>(&p));
  KINSetLinearSolver(mem, LS, J);
  KINSetJacFn(mem, Jacobian);
  KINSetMaxSetupCalls(mem, 1);  // a new Jacobian every iteration, as Newton does
  KINSetFuncNormTol(mem, 1e-10);
  KINSetScaledStepTol(mem, 1e-14);
  const bool ok = KINSol(mem, u, KIN_NONE, scale, scale) >= 0;
  const double* x = N_VGetArrayPointer(u);
  root.assign(x, x + p.N);
  KINFree(&mem);
  SUNLinSolFree(LS);
  SUNMatDestroy(J);
  N_VDestroy(u);
  N_VDestroy(scale);
  SUNContext_Free(&ctx);
  return ok;
}

// ---- kovsolve -----------------------------------------------------------------

// Runs Argv as a whole process, its standard output to Out; adds its times
// and peak memory to Times. False when it failed.
bool RunProcess(std::vector<std::string> args, const std::string& out, TTimes& times) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  TTimes t;
  t.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.Cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
          1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  t.PeakKiB = usage.ru_maxrss;
  times.KeepLeast(t);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::map<std::string, double> ReadValues(const std::string& out) {
  std::map<std::string, double> values;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = std::strtod(line.c_str() + eq + 1, nullptr);
  }
  return values;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}


const std::vector<TProblem>& Problems() {
  static const std::vector<TProblem> problems = {
      {"chain, N = 1,000", TKind::Chain, 1000},
      {"chain, N = 3,000", TKind::Chain, 3000},
      {"chain, N = 10,000", TKind::Chain, 10000},
      {"chain, N = 12,000", TKind::Chain, 12000},
      {"10,000 independent", TKind::Independent, 10000},
      {"dense 200 x 200", TKind::Dense, 200},
      {"grid 60 x 60, radiating boundary", TKind::Grid, 3600, 60},
      {"grid 100 x 100, radiating boundary", TKind::Grid, 10000, 100},
  };
  return problems;
}

// The KINSOL process: solves problem K and writes its roots to File, one a line.
int KinsolProcess(int k, const char* file) {
  const auto& problems = Problems();
  if (k < 0 || k >= static_cast<int>(problems.size())) return 2;
  std::vector<double> root;
  if (!SolveWithKinsol(problems[k], root)) return 1;
  FILE* f = std::fopen(file, "w");
  if (!f) return 2;
  for (double x : root) std::fprintf(f, "%.17g\n", x);
  std::fclose(f);
  return 0;
}

std::vector<double> ReadRoots(const std::string& file) {
  std::vector<double> roots;
  std::ifstream in(file);
  double x;
  while (in >> x) roots.push_back(x);
  return roots;
}

// The exponent a of time = c * N^a, fitted by least squares on the logarithms.
double GrowthExponent(const std::vector<std::pair<double, double>>& points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [n, t] : points) {
    const double x = std::log(n), y = std::log(t);
    sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  const double m = static_cast<double>(points.size());
  return (m * sxy - sx * sy) / (m * sxx - sx * sx);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--kinsol") return KinsolProcess(std::atoi(argv[2]), argv[3]);
  const std::string program = argc > 1 && argv[1][0] ? argv[1] : KOVSOLVE_PATH;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  setenv("KOV_DATA_DIR", KOV_SOURCE_DATA_DIR, 0);
  char self[4096];
  const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
  if (selfLength <= 0) {
    std::perror("readlink /proc/self/exe");
    return 2;
  }
  self[selfLength] = 0;
  char folder[] = "/tmp/kov_vs_kinsol_XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 2;
  }
  const auto& problems = Problems();
  std::printf("load average before: %s\n", LoadAverage().c_str());
  std::printf("Least of %d runs; processor time (user + system) of the whole process and, in "
              "brackets, wall clock; peak resident memory of each process.\n\n", runs);
  std::printf("| problem | kovsolve | of which start-up and compile (--check) | KINSOL + KLU | "
              "ratio | kovsolve peak | KINSOL peak | largest root difference |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  int failures = 0;
  std::vector<std::pair<double, double>> chainWhole, chainSolve;
  for (size_t k = 0; k < problems.size(); ++k) {
    const TProblem& p = problems[k];
    const std::string file = std::string(folder) + "/problem" + std::to_string(k) + ".txt";
    const std::string out = std::string(folder) + "/problem" + std::to_string(k) + ".out";
    const std::string roots = std::string(folder) + "/problem" + std::to_string(k) + ".roots";
    std::ofstream(file, std::ios::binary) << Text(p);
    TTimes kov, check, kin;
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r) {
      ok = RunProcess({program, file}, out, kov) &&
           RunProcess({program, "--check", file}, out + ".check", check) &&
           RunProcess({self, "--kinsol", std::to_string(k), roots}, out + ".kinsol", kin);
    }
    double largest = 0;
    if (ok) {
      const auto values = ReadValues(out);
      const auto root = ReadRoots(roots);
      ok = static_cast<int>(root.size()) == p.N;
      for (int i = 1; ok && i <= p.N; ++i) {
        const auto it = values.find(Name(p, i));
        if (it == values.end()) {
          ok = false;
          break;
        }
        largest = std::max(largest, std::fabs(it->second - root[i - 1]) / std::max(1.0, std::fabs(root[i - 1])));
      }
    }
    if (!ok) {
      std::printf("| %s | failed | | | | | | |\n", p.Label.c_str());
      ++failures;
      continue;
    }
    std::printf("| %s | %.1f ms (%.1f) | %.1f ms (%.1f) | %.1f ms (%.1f) | %.1fx | %.1f MiB | "
                "%.1f MiB | %.1e |\n",
                p.Label.c_str(), kov.Cpu * 1e3, kov.Wall * 1e3, check.Cpu * 1e3, check.Wall * 1e3,
                kin.Cpu * 1e3, kin.Wall * 1e3, kov.Cpu / kin.Cpu, kov.PeakKiB / 1024.0,
                kin.PeakKiB / 1024.0, largest);
    std::fflush(stdout);
    if (p.Kind == TKind::Chain) {
      chainWhole.emplace_back(p.N, kov.Cpu);
      chainSolve.emplace_back(p.N, std::max(1e-4, kov.Cpu - check.Cpu));
    }
    for (const std::string& f : {file, out, out + ".check", out + ".kinsol", roots}) std::remove(f.c_str());
  }
  if (chainWhole.size() >= 2)
    std::printf("\nchain: time grows as N^%.2f (whole process), N^%.2f (whole process less --check)\n",
                GrowthExponent(chainWhole), GrowthExponent(chainSolve));
  std::printf("load average after: %s\n", LoadAverage().c_str());
  rmdir(folder);
  return failures ? 1 : 0;
}
