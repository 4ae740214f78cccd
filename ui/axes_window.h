// SPDX-License-Identifier: GPL-3.0-or-later
// The Axes window: every reference point with its pixel, value and residual,
// the scale of each axis and how well it is fitted. It shows what it is given
// and asks for changes by its signals; the main window makes them.
#pragma once

#include <QWidget>
#include <array>

#include "model/axes.h"
#include "ui/texts.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vantrel {

class AxesWindow : public QWidget {
  Q_OBJECT

 public:
  // A tool window over `parent`.
  explicit AxesWindow(QWidget* parent);

  // Shows the points, scales and fits of `axes`.
  void ShowAxes(const Calibration& axes, Language language);

  // The list: one row per point, the X axis' first; columns axis, pixel x,
  // height, value, residual in pixels.
  QTableWidget* Points = nullptr;
  std::array<QComboBox*, 2> Scales{};  // X, Y: linear (0) or logarithmic (1)
  std::array<QLabel*, 2> Fits{};       // X, Y: the fit, or why there is none
  QPushButton* DeleteButton = nullptr;

 signals:
  void DeleteRequested(vantrel::Axis axis, int index);
  // Shown or hidden: the labels Find axes read are boxed while it shows.
  void ShownChanged();
  void ScaleRequested(vantrel::Axis axis, vantrel::AxisScale scale);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void DeleteSelected();

  // Which axis and point each row of the list stands for.
  struct RowPoint {
    Axis axis;
    int index;
  };
  std::vector<RowPoint> rows_;
};

}  // namespace vantrel
