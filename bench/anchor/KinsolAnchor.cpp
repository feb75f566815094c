// The large-system benchmark with its anchor: the whole kovsolve process
// (start-up, compile and solve of a generated text) against SUNDIALS KINSOL
// with the KLU sparse solver on the same equations (set-up and solve, in
// this process, analytic Jacobian, full Newton steps, a new Jacobian every
// iteration). Each figure is the least of several runs, since the machine
// may be busy with other work; the load average is printed with the table.
//
//   kov_vs_kinsol [KOVSOLVE] [RUNS]
//
// The problems:
//   chain N:       x[i]^3 + 2*x[i] - 0.5*x[i-1] - 0.5*x[i+1] = 1 (the neighbours
//                  that exist), N = 1,000, 10,000 and 12,000
//   independent:   x_i + 0.1*x_i^2 = i, i = 1..10,000
//   dense 200:     x[i]^2 + 10*x[i] + sum_j c(i,j)*x[j] = i/10 with
//                  c(i,j) = 0.001*(1 + (i*j mod 10)), 200 unknowns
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

enum class TKind { Chain, Independent, Dense };

struct TProblem {
  std::string Label;
  TKind Kind;
  int N;
};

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
    }
  }
  return t.str();
}

// The variable of unknown i (1-based) as kovsolve names it.
std::string Name(const TProblem& p, int i) {
  return p.Kind == TKind::Independent ? "x_" + std::to_string(i) : "x[" + std::to_string(i) + "]";
}

// The times of one run: wall clock and processor (user + system) seconds.
struct TTimes {
  double Wall = 1e9, Cpu = 1e9;
  void KeepLeast(const TTimes& t) {
    Wall = std::min(Wall, t.Wall);
    Cpu = std::min(Cpu, t.Cpu);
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
    }
  }
  start[n] = k;
  return 0;
}

sunindextype NonZeros(const TProblem& p) {
  switch (p.Kind) {
    case TKind::Chain: return 3 * static_cast<sunindextype>(p.N) - 2;
    case TKind::Independent: return p.N;
    default: return static_cast<sunindextype>(p.N) * p.N;
  }
}

double CpuNow();

// Set-up and solve; the roots in Root.
TTimes SolveWithKinsol(const TProblem& p, std::vector<double>& root, bool& ok) {
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = CpuNow();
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
  ok = KINSol(mem, u, KIN_NONE, scale, scale) >= 0;
  const double* x = N_VGetArrayPointer(u);
  root.assign(x, x + p.N);
  KINFree(&mem);
  SUNLinSolFree(LS);
  SUNMatDestroy(J);
  N_VDestroy(u);
  N_VDestroy(scale);
  SUNContext_Free(&ctx);
  TTimes t;
  t.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.Cpu = CpuNow() - c0;
  return t;
}

// ---- kovsolve -----------------------------------------------------------------

// Runs the whole process on File, its output to Out (with Check, only
// compiles: kovsolve --check). False when it failed.
bool RunKovsolve(const std::string& program, const std::string& file, const std::string& out,
                 TTimes& times, bool check = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string flag = "--check";
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  if (check) argv.push_back(flag.data());
  argv.push_back(const_cast<char*>(file.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  TTimes t;
  t.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.Cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
          1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  times.KeepLeast(t);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double CpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + 1e-9 * ts.tv_nsec;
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

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 && argv[1][0] ? argv[1] : KOVSOLVE_PATH;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  setenv("KOV_DATA_DIR", KOV_SOURCE_DATA_DIR, 0);
  char folder[] = "/tmp/kov_vs_kinsol_XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::vector<TProblem> problems = {
      {"chain, N = 1,000", TKind::Chain, 1000},
      {"chain, N = 10,000", TKind::Chain, 10000},
      {"chain, N = 12,000", TKind::Chain, 12000},
      {"10,000 independent", TKind::Independent, 10000},
      {"dense 200 x 200", TKind::Dense, 200},
  };
  std::printf("load average before: %s\n", LoadAverage().c_str());
  std::printf("Least of %d runs; processor time (user + system) and, in brackets, wall clock.\n\n",
              runs);
  std::printf("| problem | kovsolve, whole process | of which start-up and compile (--check) | "
              "KINSOL + KLU, set-up and solve | ratio | largest root difference |\n");
  std::printf("|---|---|---|---|---|---|\n");
  int failures = 0;
  for (size_t k = 0; k < problems.size(); ++k) {
    const TProblem& p = problems[k];
    const std::string file = std::string(folder) + "/problem" + std::to_string(k) + ".txt";
    const std::string out = std::string(folder) + "/problem" + std::to_string(k) + ".out";
    std::ofstream(file, std::ios::binary) << Text(p);
    TTimes kov, check, kin;
    std::vector<double> root;
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r) {
      ok = RunKovsolve(program, file, out, kov) && RunKovsolve(program, file, out + ".check", check, true);
      bool solved = false;
      kin.KeepLeast(SolveWithKinsol(p, root, solved));
      ok = ok && solved;
    }
    double largest = 0;
    if (ok) {
      const auto values = ReadValues(out);
      for (int i = 1; i <= p.N; ++i) {
        const auto it = values.find(Name(p, i));
        if (it == values.end()) {
          ok = false;
          break;
        }
        largest = std::max(largest, std::fabs(it->second - root[i - 1]) / std::max(1.0, std::fabs(root[i - 1])));
      }
    }
    if (!ok) {
      std::printf("| %s | failed | | | | |\n", p.Label.c_str());
      ++failures;
      continue;
    }
    std::printf("| %s | %.1f ms (%.1f) | %.1f ms (%.1f) | %.2f ms (%.2f) | %.0fx | %.1e |\n",
                p.Label.c_str(), kov.Cpu * 1e3, kov.Wall * 1e3, check.Cpu * 1e3, check.Wall * 1e3,
                kin.Cpu * 1e3, kin.Wall * 1e3, kov.Cpu / kin.Cpu, largest);
    std::fflush(stdout);
    std::remove(file.c_str());
    std::remove(out.c_str());
    std::remove((out + ".check").c_str());
  }
  std::printf("load average after: %s\n", LoadAverage().c_str());
  rmdir(folder);
  return failures ? 1 : 0;
}
