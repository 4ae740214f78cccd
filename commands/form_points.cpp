// The points layer in the window: the "Points" mode (a click adds a point at
// the marker's centre, selects one, a drag moves it, Delete removes it),
// "Find similar markers", the points file with the table, and the crosses
// over the picture.
#include <QAction>
#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "commands/marker_finder.h"
#include "model/points_file.h"
#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/image_view.h"
#include "ui/Unit1.h"
#include "ui/texts.h"

namespace vantrel {

namespace {

// How near a press must be to a point's cross to catch it, in screen pixels.
constexpr double kCatchReach = 6;
// How far the pointer must move while pressed for a drag, in picture pixels.
constexpr int kDragAtLeast = 2;
// The places the finder was unsure of, in the tracer's colour for them.
constexpr std::uint32_t kUnsureColor = 0xFF00FF;

QColor ColorOf(std::uint32_t rgb) {
  return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Picture coordinates of a pixel's centre for the overlay, whose (0, 0) is
// the top-left pixel's corner.
QPointF OverlayPlace(double x, double height, int pictureHeight) {
  return {x + 0.5, pictureHeight - height + 0.5};
}

}  // namespace

int TForm1::CurrentSet() const {
  return std::clamp(CurrentLine(), 1, kMaxPointSet);
}

void TForm1::LoadPointsFile() {
  const std::string name = PointsFileName(DataFileName);
  PointsFile = name;
  // A damaged file is reported and left as it is; it is set aside, not
  // overwritten, when points are next saved.
  try {
    LoadPoints(name, Points);
  } catch (const EPointsFileError& error) {
    pointsFileDamaged_ = true;
    dialogs_.ShowError(ErrorBoxText(PointsFileDamagedMessage(error.FileName(), error.Fault())));
  } catch (const Exception& error) {
    pointsFileDamaged_ = true;
    dialogs_.ShowError(ErrorBoxText(error.Message()));
  }
}

void TForm1::SavePointsFile() {
  // Without a name the points file was never looked for.
  if (PointsFile.empty()) {
    return;
  }
  if (pointsFileDamaged_) {
    if (Points.Empty()) {
      return;
    }
    // What could not be read is kept beside the new file.
    const std::string aside = PointsFile + ".damaged";
    if (std::rename(PointsFile.c_str(), aside.c_str()) != 0) {
      throw EFCreateError(aside);
    }
    pointsFileDamaged_ = false;
  }
  SavePoints(Points, PointsFile);
}

void TForm1::ForgetPoints() {
  Points.Clear();
  PointsFile.clear();
  PointLabels.Clear();
  selectedPoint_.reset();
  pressedPoint_.reset();
  unsurePoints_.clear();
  pointsFileDamaged_ = false;
  Points1->setChecked(false);
  ShowPoints();
}

void TForm1::ShowPoints() {
  std::vector<OverlayMark> marks;
  const int height = Picture().Height();
  for (const PixelPoint& point : Points.Points()) {
    OverlayMark mark;
    mark.at = OverlayPlace(point.X(), point.Height(), height);
    mark.color = ColorOf(PointLabels.Color(point.set));
    mark.selected = selectedPoint_ == point;
    marks.push_back(mark);
  }
  for (const PixelPoint& place : unsurePoints_) {
    marks.push_back({OverlayPlace(place.X(), place.Height(), height), ColorOf(kUnsureColor),
                     OverlayMark::Shape::Ring, false});
  }
  Image1->SetMarks(std::move(marks));
  DeletePoint1->setEnabled(selectedPoint_.has_value());
  RefreshPlot();
}

void TForm1::Points1Click() {
  selectedPoint_.reset();
  pressedPoint_.reset();
  ShowPoints();
}

void TForm1::Image1Press() {
  pressedPoint_.reset();
  if (!Points1->isChecked()) {
    return;
  }
  pressX_ = PointerX;
  pressY_ = PointerY;
  // The nearest cross within reach on the screen, whatever its set.
  const double reach = std::max(1.5, kCatchReach / Image1->Scale());
  const int height = Picture().Height();
  double best = reach * reach;
  for (const PixelPoint& point : Points.Points()) {
    const double dx = point.X() - PointerX;
    const double dy = (height - point.Height()) - PointerY;
    if (dx * dx + dy * dy <= best) {
      best = dx * dx + dy * dy;
      pressedPoint_ = point;
    }
  }
}

void TForm1::PointsRelease() {
  const int height = Picture().Height();
  if (pressedPoint_) {
    const PixelPoint caught = *pressedPoint_;
    pressedPoint_.reset();
    if (std::abs(PointerX - pressX_) >= kDragAtLeast ||
        std::abs(PointerY - pressY_) >= kDragAtLeast) {
      // A drag puts the point where the pointer let go, as the user placed it.
      const PixelPoint moved = PointAt(caught.set, PointerX, height - PointerY);
      Points.Remove(caught);
      Points.Add(moved);
      selectedPoint_ = moved;
    } else {
      selectedPoint_ = caught;
    }
    ShowPoints();
    return;
  }
  // A new point at the centre of the marker under the pointer, refined from
  // the picture as its file has it (the guides and lines would pass for
  // ink), or at the pixel itself where there is no marker.
  LoadPlainPicture();
  const std::optional<MarkerCentre> centre = RefineMarkerCentre(Picture(), PointerX, PointerY);
  Redraw();
  const PixelPoint added = centre ? PointAt(CurrentSet(), centre->x, height - centre->y)
                                  : PointAt(CurrentSet(), PointerX, height - PointerY);
  Points.Add(added);
  selectedPoint_ = added;
  // An unsure place the user took is no longer unsure.
  std::erase_if(unsurePoints_, [&](const PixelPoint& place) {
    return std::hypot(place.X() - added.X(), place.Height() - added.Height()) < 3;
  });
  ShowPoints();
}

void TForm1::DeletePoint1Click() {
  if (!selectedPoint_) {
    return;
  }
  Points.Remove(*selectedPoint_);
  selectedPoint_.reset();
  ShowPoints();
}

void TForm1::FindMarkers1Click() {
  const int x = PointerX;
  const int y = PointerY;
  const int height = Picture().Height();
  // From the picture as its file has it, as the tracer reads it.
  LoadPlainPicture();
  const MarkerFind find = FindSimilarMarkers(Picture(), x, y);
  Redraw();
  if (!find.markerThere) {
    dialogs_.ShowMessage(NoMarkerMessage(x, std::int64_t{height} - y));
    return;
  }
  // Into the current set; a marker it already holds a point for is not
  // added again.
  const int set = CurrentSet();
  const double apart = std::max(1.0, 0.6 * find.width);
  std::vector<PixelPoint> held(Points.InSet(set).begin(), Points.InSet(set).end());
  std::size_t added = 0;
  for (const MarkerCentre& centre : find.points) {
    const PixelPoint point = PointAt(set, centre.x, height - centre.y);
    const bool there = std::any_of(held.begin(), held.end(), [&](const PixelPoint& p) {
      return std::hypot(p.X() - point.X(), p.Height() - point.Height()) < apart;
    });
    if (!there) {
      Points.Add(point);
      ++added;
    }
  }
  unsurePoints_.clear();
  for (const MarkerCentre& centre : find.unsure) {
    unsurePoints_.push_back(PointAt(set, centre.x, height - centre.y));
  }
  selectedPoint_.reset();
  ShowPoints();
  PictureNotes->Show(Qt::BottomRightCorner, QString::fromStdString(FindMarkersNote(
                                                added, find.unsure.size(), UiLanguage)));
}

}  // namespace vantrel
