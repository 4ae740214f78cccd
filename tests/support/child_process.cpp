// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace vantrel::testing {

namespace {

// Used as both user id and group id, so one number serves the switch and its check.
constexpr uid_t kNobody = 65534;

// Exit codes of the child; any other code or a signal is a failure.
constexpr int kFine = 0;
constexpr int kProblems = 1;
constexpr int kSkipped = 77;

// In the child: gives up root for good. "" when the process is now an
// ordinary user, else why not.
std::string BecomeOrdinary() {
  // A process without root has nothing to give up, so this counts as success and the body runs
  // under the current user.
  if (::geteuid() != 0) {
    return "";
  }
  // The order matters: changing the groups and the gid needs root, so setuid comes last. The calls
  // stop at the first failure.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
    return "cannot switch to the user nobody here";
  }
  // Room for one group is enough: getgroups returns 0 only for an empty list, and with more groups
  // than fit it returns -1, which also fails the check. The last test tries to take root back and
  // must be refused.
  gid_t groups[1];
  if (::getuid() != kNobody || ::geteuid() != kNobody || ::getgid() != kNobody ||
      ::getegid() != kNobody || ::getgroups(1, groups) != 0 || ::setuid(0) == 0) {
    return "the switch to the user nobody did not hold";
  }
  return "";
}

// Loops because write may take only part of the text. A failed write drops the rest, and the exit
// code still carries the outcome.
void Send(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written <= 0) {
      return;
    }
    data += written;
    left -= std::size_t(written);
  }
}

// Sends the report first and then exits, since the parent reads the pipe to its end before it
// looks at the exit code. No path returns into the caller's copied stack.
[[noreturn]] void RunBody(ChildUser user, const std::function<std::string()>& body, int out) {
  if (user == ChildUser::kNobody) {
    const std::string failure = BecomeOrdinary();
    if (!failure.empty()) {
      Send(out, failure);
      ::_exit(kSkipped);
    }
  }
  std::string problems;
  // SkipChild does not derive from std::exception, so it needs its own handler ahead of the
  // catch-all, or a skip would be reported as a problem.
  try {
    problems = body();
  } catch (const SkipChild& skip) {
    Send(out, skip.reason);
    ::_exit(kSkipped);
  } catch (const std::exception& e) {
    problems = std::string("escaped: ") + e.what();
  } catch (...) {
    problems = "escaped: an exception that is not a std::exception";
  }
  Send(out, problems);
  ::_exit(problems.empty() ? kFine : kProblems);
}

}  // namespace

ChildOutcome RunInChild(ChildUser user, const std::function<std::string()>& body) {
  ChildOutcome outcome;
  int fds[2];
  if (::pipe(fds) != 0) {
    outcome.problems = "no pipe";
    return outcome;
  }
  // Both processes now hold both pipe ends. The parent must close its write end, or its read loop
  // would never see the end of the data.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    RunBody(user, body, fds[1]);
  }
  ::close(fds[1]);
  if (child < 0) {
    ::close(fds[0]);
    outcome.problems = "no child process";
    return outcome;
  }
  // Read to the end before waiting, so that a long report cannot block the
  // child on a full pipe.
  std::string report;
  char buffer[512];
  for (;;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got > 0) {
      report.append(buffer, std::size_t(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  pid_t waited;
  // A signal can interrupt the wait, so it is repeated until the child is collected or a real
  // error comes back.
  while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != child) {
    outcome.problems = "the child process was lost";
  } else if (!WIFEXITED(status)) {
    outcome.problems = "child ended by signal " + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) == kSkipped) {
    outcome.skipped = true;
    outcome.skipReason = report;
  } else if (WEXITSTATUS(status) != kFine) {
    // A child that ends with code 3 and sends nothing gives "child exit code 3"; otherwise its own
    // text is the better explanation.
    outcome.problems =
        report.empty() ? "child exit code " + std::to_string(WEXITSTATUS(status)) : report;
  } else if (!report.empty()) {
    outcome.problems = report;
  }
  return outcome;
}

}  // namespace vantrel::testing
