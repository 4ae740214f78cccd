// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's summary: the medians collected from Google Benchmark, each
// figure judged against its bound, one function per section (summary.cpp).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/benchmarks.h"

namespace vantrel::bench {

// Shows the median of each case and keeps every repetition's CPU time per
// iteration, in milliseconds: user and system time of the whole process, all
// threads. On a shared machine the wall time also counts the time spent
// waiting for a core, which says nothing about the code measured.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.error_occurred) {
        errors_[run.run_name.function_name] = run.error_message;
        shown.push_back(run);
      } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.run_name.function_name].push_back(run.cpu_accumulated_time * 1e3 /
                                                     double(run.iterations));
        for (const auto& [counter, value] : run.counters) {
          counters_[run.run_name.function_name + ":" + counter].push_back(value.value);
        }
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        shown.push_back(run);
      }
    }
    if (!shown.empty()) {
      ConsoleReporter::ReportRuns(shown);
    }
  }

  // Median in milliseconds; negative when the case did not run.
  double Median(const std::string& name) const {
    return errors_.count(name) != 0 ? -1 : MedianOf(times_, name);
  }

  // Median over the repetitions of a case's counter; negative when missing.
  double CounterMedian(const std::string& name, const std::string& counter) const {
    return errors_.count(name) != 0 ? -1 : MedianOf(counters_, name + ":" + counter);
  }

  std::size_t Repetitions() const {
    std::size_t most = 0;
    for (const auto& [name, times] : times_) {
      most = std::max(most, times.size());
    }
    return most;
  }

  const std::map<std::string, std::string>& Errors() const { return errors_; }

 private:
  static double MedianOf(const std::map<std::string, std::vector<double>>& all,
                         const std::string& key) {
    const auto found = all.find(key);
    if (found == all.end() || found->second.empty()) {
      return -1;
    }
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, std::vector<double>> counters_;
  std::map<std::string, std::string> errors_;
};

// Checks figures against their bounds and remembers the ones outside.
class Verdicts {
 public:
  // "ok", "OVER" or "n/a" for `value` against an upper bound.
  std::string AtMost(double value, double bound, const std::string& what) {
    return Judge(value, value <= bound, what);
  }
  std::string AtLeast(double value, double bound, const std::string& what) {
    return Judge(value, value >= bound, what);
  }
  const std::vector<std::string>& Failed() const { return failed_; }
  int Checked() const { return checked_; }

 private:
  std::string Judge(double value, bool within, const std::string& what) {
    ++checked_;
    if (value < 0) {
      failed_.push_back(what + " (not measured)");
      return "n/a";
    }
    if (!within) {
      failed_.push_back(what);
      return "OVER";
    }
    return "ok";
  }
  std::vector<std::string> failed_;
  int checked_ = 0;
};

// What the summary reports on.
struct SummaryInputs {
  std::vector<PictureCase> pictures;
  std::vector<TableCase> tables;
  std::vector<FormatCase> formatCases;
  PictureCase peakPicture;  // the largest picture: peak memory, trace, zoom
  std::uint64_t peakGrowth = 0;
  std::string clickKey;
  std::vector<ZoomCase> zooms;
  std::vector<std::pair<ZoomCase, std::uint64_t>> zoomPeaks;
  LargeTablePeaks largeTablePeaks;
  std::vector<FormatPeakCase> formatPeaks;
};

// Prints every section with its figures against their bounds, then the cases
// that failed and the verdict; Failed() of `verdicts` lists what is out.
void PrintSummary(const Collector& times, const SummaryInputs& inputs, Verdicts& verdicts);

}  // namespace vantrel::bench
