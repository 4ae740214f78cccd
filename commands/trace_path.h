// SPDX-License-Identifier: GPL-3.0-or-later
// The curve's path as a whole: the picture's runs of the curve's ink are
// joined into pieces where each run touches only the next (no fork, no
// merge, nothing longer than the curve is tall), and the path from the start
// is the chain of pieces, across gaps, that explains the most of the curve's
// ink while every join lies on the course of what came before it. All the
// ways past a break are weighed before one is taken; a way that only one
// short stub past a frame or a long gap bears out is not.
#pragma once

#include <set>
#include <vector>

#include "commands/trace_walk.h"

namespace vantrel::tracing {

struct TracedPath {
  // The curve's own runs the path took, one a pixel column, left to right.
  std::vector<PathPoint> points;
  // The columns whose run lies on a long piece of the curve's ink, joined
  // run to run: a height there stands on its own.
  std::set<int> firm;
  // The columns on short pieces cut off by a mark (a marker, a merge): a
  // marker's arm or a stub beside it.
  std::set<int> stubs;
  // Guide columns where another way was about as good as the one taken.
  std::set<int> unsure;
  // The columns reached either way, including the guides probed past the
  // path's ends.
  int left = 0;
  int right = 0;
};

// The path from `start`, told of the guides and the table as the walk is.
TracedPath FindPath(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start);

}  // namespace vantrel::tracing
