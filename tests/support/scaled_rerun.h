// Runs the current test again on a screen that scales by 2. Qt fixes the scale
// when the application starts, so the scaled run is a child process of the
// same test binary with QT_SCALE_FACTOR=2, filtered to the one test.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <string>

namespace vantrel::testing {

// In the test process: runs the current test in the scaled child, checks that
// it passed there and returns true; the caller then returns. In the child:
// returns false at once, and the test goes on with its checks.
//   if (testing::RerunScaled()) { return; }
inline bool RerunScaled() {
  if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
    return false;
  }
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filter = QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_SCALE_FACTOR", "2");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {filter, "--gtest_also_run_disabled_tests"});
  const bool finished = child.waitForFinished(-1);
  const std::string output = child.readAll().toStdString();
  EXPECT_TRUE(finished) << output;
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(child.exitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
  return true;
}

}  // namespace vantrel::testing
