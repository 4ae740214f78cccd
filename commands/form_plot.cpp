// SPDX-License-Identifier: GPL-3.0-or-later
// "Plot values...": the plot window over the table in chart values, kept up to
// date with the table and the axes, and its save.
#include <QAbstractItemModel>

#include "commands/values_export.h"
#include "commands/values_plot.h"
#include "platform/core/errors.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/grid_view.h"
#include "ui/Unit1.h"
#include "ui/plot_window.h"
#include "ui/texts.h"

namespace vantrel {

PlotData TForm1::PlotOfPicture() {
  PlotData plot = BuildPlotData(Cells(), session_->Axes, &session_->Points);
  for (ChartSet& set : plot.sets) {
    set.color = session_->PointLabels.Color(set.set);
    set.name = session_->PointLabels.Name(set.set);
  }
  return plot;
}

void TForm1::PlotValues1Click() {
  const PlotData plot = PlotOfPicture();
  if (!PlotWindow1) {
    PlotWindow1 = new PlotWindow(this);
    connect(PlotWindow1, &PlotWindow::SaveRequested, this,
            [this] { RunGuarded([this] { PlotWindow1Save(); }); });
    FollowTableInPlot();
  }
  PlotWindow1->ShowPlot(plot, session_->UiLanguage());
  PlotWindow1->show();
  PlotWindow1->raise();
}

void TForm1::FollowTableInPlot() {
  // Every change of the table reaches its view's model: the cells as one
  // update per turn of the event loop, rows and columns as they change.
  const QAbstractItemModel* model = StringGrid1->model();
  const auto follow = [this] { RunGuarded([this] { RefreshPlot(); }); };
  connect(model, &QAbstractItemModel::dataChanged, this, follow);
  connect(model, &QAbstractItemModel::rowsInserted, this, follow);
  connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
  connect(model, &QAbstractItemModel::columnsInserted, this, follow);
  connect(model, &QAbstractItemModel::columnsRemoved, this, follow);
  connect(model, &QAbstractItemModel::modelReset, this, follow);
}

void TForm1::ShowPlotOfNewPicture() {
  if (!PlotWindow1) {
    return;
  }
  FollowTableInPlot();
  if (!session_->Axes.BothFitted()) {
    PlotWindow1->hide();
  } else if (PlotWindow1->isVisible()) {
    PlotWindow1->ShowPlot(PlotOfPicture(), session_->UiLanguage());
  }
}

void TForm1::RefreshPlot() {
  if (!PlotWindow1 || !PlotWindow1->isVisible()) {
    return;
  }
  // An axis that lost its fit leaves the last plot; the Axes window says why.
  if (session_->Axes.BothFitted()) {
    PlotWindow1->ShowPlot(PlotOfPicture(), session_->UiLanguage());
  }
}

void TForm1::PlotWindow1Save() {
  InputRequest request;
  request.caption = PlotWindowWords(session_->UiLanguage()).title;
  request.prompt = PlotWindowWords(session_->UiLanguage()).savePrompt;
  std::string name = ValuesFileName(session_->DataFileName, ValuesForm::Short);
  request.initial =
      name.substr(0, name.size() - std::string_view("-values.csv").size()) + "-plot.png";
  request.rejectLineBreaks = true;
  const std::optional<std::string> file = dialogs_.Input(request);
  if (!file || file->empty()) {
    return;
  }
  if (!PlotWindow1->SaveTo(*file)) {
    throw EFCreateError(*file);
  }
  dialogs_.ShowMessage(ValuesWrittenMessage(*file, session_->UiLanguage()));
}

}  // namespace vantrel
