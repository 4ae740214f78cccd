// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the current test again on another screen: one that scales by 2, or one
// larger than the offscreen platform's 800 by 600. Qt fixes its screens and
// their scale when the application starts, so the rerun is a child process of
// the same test binary, filtered to the one test.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace vantrel::testing {

// Runs the current test in a child with `environment` added and checks that
// it passed there.
inline void RerunCurrentTest(const QProcessEnvironment& environment) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filter = QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
  QProcess child;
  QProcessEnvironment whole = QProcessEnvironment::systemEnvironment();
  whole.insert(environment);
  child.setProcessEnvironment(whole);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {filter, "--gtest_also_run_disabled_tests"});
  const bool finished = child.waitForFinished(-1);
  const std::string output = child.readAll().toStdString();
  EXPECT_TRUE(finished) << output;
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(child.exitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

// In the test process: runs the current test in the scaled child, checks that
// it passed there and returns true; the caller then returns. In the child:
// returns false at once, and the test goes on with its checks.
//   if (testing::RerunScaled()) { return; }
inline bool RerunScaled() {
  if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
    return false;
  }
  QProcessEnvironment environment;
  environment.insert("QT_SCALE_FACTOR", "2");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  RerunCurrentTest(environment);
  return true;
}

// The same on an unscaled screen of `width` by `height` (the offscreen
// platform set up by a configuration file), whose whole area is available.
//   if (testing::RerunOnScreen(1600, 1000)) { return; }
inline bool RerunOnScreen(int width, int height) {
  if (qEnvironmentVariableIsSet("VANTREL_TEST_SCREEN")) {
    return false;
  }
  QTemporaryDir folder;
  const QString config = folder.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("{\"screens\": [{\"name\": \"Large\", \"x\": 0, \"y\": 0, "
                            "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                            "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                 .arg(width)
                 .arg(height)
                 .toUtf8());
  file.close();
  QProcessEnvironment environment;
  environment.insert("VANTREL_TEST_SCREEN", "1");
  environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
  RerunCurrentTest(environment);
  return true;
}

}  // namespace vantrel::testing
