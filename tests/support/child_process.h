// SPDX-License-Identifier: GPL-3.0-or-later
// Runs part of a test in a forked child process, optionally as the ordinary
// user nobody (tests run as root, and root ignores permission bits), and hands
// back what the child reported.
#pragma once

#include <functional>
#include <string>

namespace vantrel::testing {

enum class ChildUser {
  kSame,    // the child runs as the test does
  kNobody,  // the child gives up root for uid and gid 65534 first
};

struct ChildOutcome {
  // The body did not run or did not finish its check, for `skipReason`: the
  // caller turns this into GTEST_SKIP() << outcome.skipReason.
  bool skipped = false;
  std::string skipReason;
  // What the body reported, or how the child failed; "" when all is well.
  std::string problems;
};

// Thrown by a body (in the child) whose check cannot be made here, for
// example because the user can read a file that should be unreadable to it.
struct SkipChild {
  std::string reason;
};

// Forks, runs `body` in the child and waits for it. The body returns its
// problems, "" for none; an exception escaping it is a problem, SkipChild a
// skip. With ChildUser::kNobody a root process drops its supplementary groups
// (setgroups(0)), then sets gid and uid to 65534 and checks that it is nobody
// and cannot become root again; where that fails the body does not run and
// the outcome is skipped. A process that is not root is already an ordinary
// user and runs the body as it is. The child ends with _exit, so nothing of
// the test's process (atexit handlers, buffered output) runs twice.
ChildOutcome RunInChild(ChildUser user, const std::function<std::string()>& body);

}  // namespace vantrel::testing
