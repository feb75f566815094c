// For a test of what a file's or folder's permissions refuse. The superuser
// is refused nothing, so run as root (as the tests often are on a build
// machine) such a test would show nothing: there its body runs in a child
// process that first drops to the unprivileged user "nobody". The files the
// body uses are handed to that user beforehand.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kovtest {

// The ids of "nobody" on Debian and most Linux systems.
constexpr uid_t UnprivilegedUser = 65534;
constexpr gid_t UnprivilegedGroup = 65534;

// Gives Paths (each with everything below it) to the unprivileged user, when
// run as root; does nothing otherwise.
inline void HandToUnprivilegedUser(const std::vector<std::filesystem::path>& paths) {
  if (::geteuid() != 0) return;
  auto give = [](const std::filesystem::path& p) {
    (void)::lchown(p.c_str(), UnprivilegedUser, UnprivilegedGroup);
  };
  for (const auto& p : paths) {
    give(p);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec))
      for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec)) give(e.path());
  }
}

// Runs Body, which returns what went wrong ("" when everything held): in this
// process when it is not root's, else in a child running as "nobody". The
// child reports through a pipe and ends with _exit, so nothing of the test
// program's own (its listeners, its files) runs twice.
inline std::string RunUnprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  int fds[2];
  if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child < 0) return std::string("fork: ") + std::strerror(errno);
  if (child == 0) {
    ::close(fds[0]);
    std::string result;
    if (::setgroups(0, nullptr) != 0 || ::setgid(UnprivilegedGroup) != 0 || ::setuid(UnprivilegedUser) != 0)
      result = std::string("cannot become an unprivileged user: ") + std::strerror(errno);
    else if (::geteuid() == 0)
      result = "still the superuser after setuid";
    else
      result = body();
    size_t done = 0;
    while (done < result.size()) {
      const ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string result;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    result += " (the unprivileged child ended abnormally, status " + std::to_string(status) + ")";
  return result;
}

}  // namespace kovtest
