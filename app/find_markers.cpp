// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/find_markers.h"

#include <string>
#include <vector>

#include "app/batch_run.h"
#include "commands/marker_finder.h"
#include "model/points_file.h"
#include "platform/core/point_sets.h"
#include "ui/texts.h"

namespace vantrel {

int RunFindMarkers(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
  // Requires findMarkers to be set; main calls this function just in that case.
  const CommandLine::MarkerPixel pixel = *commandLine.findMarkers;
  return RunInPictureFolder(
      commandLine, err, [&](const PictureSource& source, const std::filesystem::path& folder) {
        BatchPicture batch;
        LoadBatchPicture(source, batch);
        const int height = batch.picture.Height();
        const std::string pointsFile = PointsFileName(batch.dataFile);
        // A damaged points file is refused before anything is found: it is
        // kept as it is.
        PointSets points;
        LoadPoints(pointsFile, points);
        // Heights count up from the bottom and bitmap rows down from the top, so the height is
        // flipped: in a picture 400 pixels high, height 150 is row 250. The centres found are
        // flipped back by the same subtraction below.
        const MarkerFind find = FindSimilarMarkers(batch.picture, pixel.x, height - pixel.height);
        if (!find.markerThere) {
          throw Exception(NoMarkerMessage(pixel.x, pixel.height));
        }
        std::vector<PixelPoint> found;
        for (const MarkerCentre& centre : find.points) {
          found.push_back(PointAt(1, centre.x, height - centre.y));
        }
        // Earlier points of set 1 are dropped, not merged. What is stored comes from find.points;
        // find.unsure just supplies the second number printed.
        points.ReplaceSet(1, found);
        SavePoints(points, pointsFile);
        out << find.points.size() << " points found, " << find.unsure.size()
            << " unsure: " << (folder / pointsFile).string() << "\n";
      });
}

}  // namespace vantrel
