// SPDX-License-Identifier: GPL-3.0-or-later
// The global path's own parts, shared by the files that build it: the
// pieces of the curve's ink (`trace_pieces.cpp`) and the chain of pieces
// from the start (`trace_path.cpp`).
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "commands/trace_path.h"
#include "commands/trace_walk_rules.h"

namespace vantrel::tracing::path {

// A piece's own slope is fitted to its first columns, at least this many.
inline constexpr int kSlopeColumns = 4;

struct Piece {
  int x0 = 0;
  int x1 = 0;
  std::vector<Run> runs;  // one for each column x0..x1
  // The chain ran on into runs too long to be the curve's alone (a marker, a
  // merge, a frame) before or after the piece.
  bool blobBefore = false;
  bool blobAfter = false;
  // A height the user gave: the path passes here, on the curve's run within
  // a few rows of it, or on the height itself.
  bool kept = false;
  double width = 1;  // the median thickness across its course
  // The chain the piece was cut from, and its place in it: pieces of one
  // chain are joined by the curve's ink through what lies between them.
  int chain = -1;
  int part = 0;

  int Length() const { return x1 - x0 + 1; }
  const Run& At(int x) const { return runs[std::size_t(x - x0)]; }
};

struct CourseLine {
  double x = 0;
  double row = 0;
  double slope = 0;
  double At(double at) const { return row + slope * (at - x); }
};

// The least-squares line through the middles of runs.
struct Cloud {
  std::vector<std::pair<double, double>> points;
  void Add(int x, double centre);
  std::optional<CourseLine> Line(double at) const;
  // The least-squares parabola, row = c0 + c1 u + c2 u^2 at the offset u from
  // `at`.
  std::optional<std::array<double, 3>> Parabola(double at) const;
};

struct Node {
  bool reached = false;
  double cost = std::numeric_limits<double>::infinity();
  int from = -1;
  CourseLine course;
  // The curve's columns taken since the last join across a long gap or out
  // of a merge, and how many that join asks for.
  int tail = 0;
  int need = 0;
  // Reached at a polyline's point under a marker: the course before it is
  // not this piece's.
  bool kink = false;
};

class PathBuilder {
 public:
  PathBuilder(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start)
      : runs_(runs), guides_(guides), start_(start), thickness_(start.thickness) {}

  TracedPath Build();

 private:
  void ReadColumns();
  void BuildPieces();
  void AddChain(const std::vector<std::pair<int, Run>>& chain);
  void SplitAtKept();
  double CentreOf(const Run& run, double slope) const {
    return rules::CentreOfRun(run, thickness_, slope);
  }
  bool IsClean(const Run& run, double slope) const {
    return rules::IsCleanRun(run, thickness_, slope);
  }
  int StartPiece();
  void AlongDots(const std::set<int>& taken, std::map<int, PathPoint>& points,
                 std::set<int>& unsure) const;
  bool NeighboursAgree(const std::map<int, PathPoint>& points, const std::map<int, int>& pieceAt,
                       int x) const;
  CourseLine CourseAtEnd(int piece, int dir, const std::vector<Node>& nodes) const;
  bool MarkedEnd(const Piece& piece, int x) const;
  int First(const Piece& p, int dir) const { return dir > 0 ? p.x0 : p.x1; }
  int Last(const Piece& p, int dir) const { return dir > 0 ? p.x1 : p.x0; }
  std::vector<int> Walk(int startPiece, int dir, std::set<int>& unsure, int& reached);
  struct Join {
    int to = -1;
    double off = 0;  // distance from the course at the piece's first column
    double cost = 0;
    int gap = 0;
    bool longGap = false;
    int need = 0;
    bool kink = false;
  };
  void Joins(int from, const Node& node, int dir, std::vector<Join>& joins);
  Cloud CloudOf(const Piece& piece, int from, int to, double slope) const;
  bool CutEnd(const Piece& piece, int x) const;
  bool Merged(const Piece& piece) const;
  std::optional<CourseLine> StartLine(const Piece& piece, int dir, double slope) const;
  void NoteOtherWays(const std::vector<int>& path, int dir, const std::vector<Node>& nodes,
                     std::set<int>& unsure);
  void ProbePastEnd(const CourseLine& course, int fromX, int dir, std::set<int>& unsure,
                    int& reached);
  bool Ambiguous(int x, double predicted, int guidesAway);
  bool VertexUnderMark(int lastX, int x, const CourseLine& course, const CourseLine& farLine) const;
  bool InkInGap(int lastX, int x, const CourseLine& course, double farRow);

  ColumnRuns& runs_;
  const WalkGuides& guides_;
  const WalkStart& start_;
  double thickness_;
  std::vector<std::vector<Run>> columns_;
  std::vector<Piece> pieces_;
  std::vector<std::vector<int>> byFirst_[2];  // [dir > 0] pieces by their first column
  std::map<int, double> kept_;
  // Rows along which the curve's ink runs like a grid line's, as found.
  mutable std::map<int, bool> gridRows_;
  int chains_ = 0;
};

}  // namespace vantrel::tracing::path
