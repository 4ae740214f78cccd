// SPDX-License-Identifier: GPL-3.0-or-later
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

void TForm1::LoadPointsFile() {
  const std::string name = PointsFileName(session_->DataFileName);
  session_->PointsFile = name;
  // A damaged file is reported and left as it is; it is set aside, not
  // overwritten, when points are next saved.
  try {
    LoadPoints(name, session_->Points);
  } catch (const EPointsFileError& error) {
    session_->PointsFileDamaged = true;
    dialogs_.ShowError(ErrorBoxText(PointsFileDamagedMessage(error.FileName(), error.Fault())));
  } catch (const Exception& error) {
    session_->PointsFileDamaged = true;
    dialogs_.ShowError(ErrorBoxText(error.Message()));
  }
}

void TForm1::ShowPoints() {
  std::vector<OverlayMark> marks;
  const int height = Picture().Height();
  for (const PixelPoint& point : session_->Points.Points()) {
    OverlayMark mark;
    mark.at = OverlayPlace(point.X(), point.Height(), height);
    mark.color = ColorOf(session_->PointLabels.Color(point.set));
    mark.selected = session_->SelectedPoint == point;
    marks.push_back(mark);
  }
  for (const PixelPoint& place : session_->UnsurePoints) {
    marks.push_back({OverlayPlace(place.X(), place.Height(), height), ColorOf(kUnsureColor),
                     OverlayMark::Shape::Ring, false});
  }
  Image1->SetMarks(std::move(marks));
  DeletePoint1->setEnabled(session_->SelectedPoint.has_value());
  RefreshPlot();
}

void TForm1::Points1Click() {
  // The item's check is what the user asked for.
  session_->PointsMode = Points1->isChecked();
  session_->SelectedPoint.reset();
  session_->PressedPoint.reset();
  ShowPoints();
}

void TForm1::Image1Press() {
  session_->PressedPoint.reset();
  if (!session_->PointsMode) {
    return;
  }
  session_->PressX = session_->PointerX;
  session_->PressY = session_->PointerY;
  // The nearest cross within reach on the screen, whatever its set.
  const double reach = std::max(1.5, kCatchReach / Image1->Scale());
  const int height = Picture().Height();
  double best = reach * reach;
  for (const PixelPoint& point : session_->Points.Points()) {
    const double dx = point.X() - session_->PointerX;
    const double dy = (height - point.Height()) - session_->PointerY;
    if (dx * dx + dy * dy <= best) {
      best = dx * dx + dy * dy;
      session_->PressedPoint = point;
    }
  }
}

void TForm1::PointsRelease() {
  const int height = Picture().Height();
  if (session_->PressedPoint) {
    const PixelPoint caught = *session_->PressedPoint;
    session_->PressedPoint.reset();
    if (std::abs(session_->PointerX - session_->PressX) >= kDragAtLeast ||
        std::abs(session_->PointerY - session_->PressY) >= kDragAtLeast) {
      // A drag puts the point where the pointer let go, as the user placed it.
      const PixelPoint moved = PointAt(caught.set, session_->PointerX, height - session_->PointerY);
      session_->Points.Remove(caught);
      session_->Points.Add(moved);
      session_->SelectedPoint = moved;
    } else {
      session_->SelectedPoint = caught;
    }
    ShowPoints();
    return;
  }
  // A new point at the centre of the marker under the pointer, refined from
  // the picture as its file has it (the guides and lines would pass for
  // ink), or at the pixel itself where there is no marker.
  LoadPlainPicture();
  const std::optional<MarkerCentre> centre =
      RefineMarkerCentre(Picture(), session_->PointerX, session_->PointerY);
  Redraw();
  const PixelPoint added =
      centre ? PointAt(session_->CurrentSet(), centre->x, height - centre->y)
             : PointAt(session_->CurrentSet(), session_->PointerX, height - session_->PointerY);
  session_->Points.Add(added);
  session_->SelectedPoint = added;
  // An unsure place the user took is no longer unsure.
  std::erase_if(session_->UnsurePoints, [&](const PixelPoint& place) {
    return std::hypot(place.X() - added.X(), place.Height() - added.Height()) < 3;
  });
  ShowPoints();
}

void TForm1::DeletePoint1Click() {
  if (!session_->SelectedPoint) {
    return;
  }
  session_->Points.Remove(*session_->SelectedPoint);
  session_->SelectedPoint.reset();
  ShowPoints();
}

void TForm1::FindMarkers1Click() {
  const int x = session_->PointerX;
  const int y = session_->PointerY;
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
  const int set = session_->CurrentSet();
  const double apart = std::max(1.0, 0.6 * find.width);
  std::vector<PixelPoint> held(session_->Points.InSet(set).begin(),
                               session_->Points.InSet(set).end());
  std::size_t added = 0;
  for (const MarkerCentre& centre : find.points) {
    const PixelPoint point = PointAt(set, centre.x, height - centre.y);
    const bool there = std::any_of(held.begin(), held.end(), [&](const PixelPoint& p) {
      return std::hypot(p.X() - point.X(), p.Height() - point.Height()) < apart;
    });
    if (!there) {
      session_->Points.Add(point);
      ++added;
    }
  }
  session_->UnsurePoints.clear();
  for (const MarkerCentre& centre : find.unsure) {
    session_->UnsurePoints.push_back(PointAt(set, centre.x, height - centre.y));
  }
  session_->SelectedPoint.reset();
  ShowPoints();
  PictureNotes->Show(
      Qt::BottomRightCorner,
      QString::fromStdString(FindMarkersNote(added, find.unsure.size(), session_->UiLanguage())));
}

}  // namespace vantrel
