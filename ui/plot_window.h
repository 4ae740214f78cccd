// SPDX-License-Identifier: GPL-3.0-or-later
// The plot window: every traced line in chart values, each in its own colour
// with its label and its points marked, on linear or logarithmic axes with
// round ticks. It shows what it is given and asks for a save by a signal; the
// main window asks for the file and calls SaveTo.
#pragma once

#include <QWidget>
#include <string>

#include "commands/values_plot.h"
#include "ui/texts.h"

class QPainter;
class QPushButton;

namespace vantrel {

// The size a plot is saved at when its window has not been shown.
constexpr int kPlotSaveWidth = 800;
constexpr int kPlotSaveHeight = 600;

// Draws `plot` into `area`: the frame, the ticks with their values, every line
// and its marks, and the labels down the right side. Lines whose colours
// repeat after ten are told apart by their labels.
void PaintPlot(QPainter& painter, const QRect& area, const PlotData& plot, Language language);

class PlotWindow : public QWidget {
  Q_OBJECT

 public:
  // A window of its own over `parent`.
  explicit PlotWindow(QWidget* parent);

  void ShowPlot(PlotData plot, Language language);
  const PlotData& Plot() const { return plot_; }

  // Writes the plot as SVG when the name ends in ".svg" (any case), else as
  // PNG, at the drawing area's size; false when it cannot be written.
  bool SaveTo(const std::string& fileName) const;

  QWidget* Canvas = nullptr;
  QPushButton* SaveButton = nullptr;

 signals:
  void SaveRequested();

 private:
  PlotData plot_;
  Language language_ = Language::English;
};

}  // namespace vantrel
