// SPDX-License-Identifier: GPL-3.0-or-later
// The axes items of the picture menu, the Axes window's requests and the note
// of chart values under the pointer.
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "commands/values_export.h"
#include "commands/values_step.h"
#include "model/axes.h"
#include "model/axis_dates.h"
#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "ui/Unit1.h"
#include "ui/axes_window.h"
#include "ui/texts.h"
#include "view/window_placement.h"

namespace vantrel {

namespace {

// The longest value text the input box takes: far more than any number needs.
constexpr int kValueTextLength = 64;

}  // namespace

void TForm1::LoadAxes() {
  const std::string name = AxesFileName(session_->DataFileName);
  session_->AxesFile = name;
  if (!FileExists(name)) {
    return;
  }
  // A damaged file is reported and left alone: it is written again only
  // when the user changes a point, from what the window then holds.
  try {
    RawBuffer<char> bytes;
    ReadWholeFile(name, bytes);
    session_->Axes = Calibration::FromText(std::string_view(bytes.data(), bytes.size()));
  } catch (const EAxesError& error) {
    dialogs_.ShowError(ErrorBoxText(AxesFileDamagedMessage(name, AxesFaultMessage(error.Fault()))));
  } catch (Exception& error) {
    error.Reason().Concerns(name, FileRole::kAxes);
    dialogs_.ShowError(ErrorBoxText(AxesFileDamagedMessage(name, error.Message())),
                       ReasonText(error.Reason(), session_->UiLanguage()));
  }
}

void TForm1::XAxisValue1Click() {
  AddAxisPoint(Axis::X);
}

void TForm1::YAxisValue1Click() {
  AddAxisPoint(Axis::Y);
}

void TForm1::AddAxisPoint(Axis axis) {
  // The exact pixel under the pointer as the menu opened, not its column.
  const AxisPoint pixel{double(session_->PointerX), double(Picture().Height() - session_->PointerY),
                        0};
  const bool dates = session_->Axes.Kind(axis) == AxisKind::Date;
  InputRequest request;
  request.caption = AxisValueCaption(axis, session_->UiLanguage());
  request.prompt = dates ? AxisDatePrompt(axis, pixel.x, pixel.height, session_->UiLanguage())
                         : AxisValuePrompt(axis, pixel.x, pixel.height, session_->UiLanguage());
  request.maxLength = kValueTextLength;
  request.rejectLineBreaks = true;
  const std::optional<std::string> text = dialogs_.Input(request);
  if (!text) {
    return;
  }
  std::optional<double> value = ParseKindValue(session_->Axes.Kind(axis), *text);
  if (!value && !dates && session_->Axes.Points(axis).empty()) {
    // The first point of an axis may make it a date axis.
    value = ParseDateValue(*text);
    if (value) {
      session_->Axes.SetKind(axis, AxisKind::Date);
    }
  }
  if (!value) {
    throw Exception(dates ? NotADateMessage(*text) : NotAValueMessage(*text));
  }
  session_->Axes.AddPoint(axis, {pixel.x, pixel.height, *value});
  AxesChanged();
}

void TForm1::AxesWindow1DeletePoint(Axis axis, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= session_->Axes.Points(axis).size()) {
    return;
  }
  session_->Axes.RemovePoint(axis, static_cast<std::size_t>(index));
  AxesChanged();
}

void TForm1::AxesWindow1ScaleChange(Axis axis, AxisScale scale) {
  if (session_->Axes.Scale(axis) == scale) {
    return;
  }
  try {
    session_->Axes.SetScale(axis, scale);
  } catch (...) {
    // The window shows the scale it asked for; put it back before the error box.
    if (AxesWindow1) {
      AxesWindow1->ShowAxes(session_->Axes, session_->UiLanguage());
    }
    throw;
  }
  AxesChanged();
}

void TForm1::AxesChanged() {
  if (AxesWindow1) {
    AxesWindow1->ShowAxes(session_->Axes, session_->UiLanguage());
  }
  ShowChartValues();
  ShowAxesGrid();
  RefreshPlot();
  // Without a name the axes file was never looked for (no table was read):
  // writing would replace a file that was never loaded.
  if (!session_->AxesFile.empty()) {
    WriteFileAtomically(session_->AxesFile, session_->Axes.ToText());
  }
}

void TForm1::ShowChartValues() {
  PictureNotes->Show(Qt::BottomLeftCorner, QString::fromStdString(ChartValuesNote(
                                               session_->Axes, session_->PointerX,
                                               Picture().Height() - session_->PointerY)));
}

void TForm1::Axes1Click() {
  const bool first = AxesWindow1 == nullptr;
  if (first) {
    AxesWindow1 = new AxesWindow(this);
    connect(AxesWindow1, &AxesWindow::DeleteRequested, this, [this](Axis axis, int index) {
      RunGuarded([&] { AxesWindow1DeletePoint(axis, index); });
    });
    connect(AxesWindow1, &AxesWindow::ScaleRequested, this, [this](Axis axis, AxisScale scale) {
      RunGuarded([&] { AxesWindow1ScaleChange(axis, scale); });
    });
    connect(AxesWindow1, &AxesWindow::ShownChanged, this,
            [this] { RunGuarded([this] { ShowAxesGrid(); }); });
  }
  AxesWindow1->ShowAxes(session_->Axes, session_->UiLanguage());
  if (first) {
    PlaceAxesWindow();
  }
  AxesWindow1->show();
  AxesWindow1->raise();
}

void TForm1::PlaceAxesWindow() {
  // Beside the main window, not over the picture, the first time it shows;
  // after that it stays where it is, or where the user moved it.
  const QScreen* shown = screen();
  if (shown == nullptr) {
    return;
  }
  // Its frame is not known before it shows: the main window's, if shown.
  const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
  const QSize outer = AxesWindow1->sizeHint().expandedTo(AxesWindow1->minimumSizeHint()) + frame;
  const QRect main = frameGeometry();
  const QRect area = shown->availableGeometry();
  const ScreenBox box =
      BesideWindow({main.x(), main.y(), main.width(), main.height()}, outer.width(), outer.height(),
                   {area.x(), area.y(), area.width(), area.height()});
  AxesWindow1->resize(outer - frame);
  AxesWindow1->move(box.left, box.top);
}

void TForm1::ExportValues1Click() {
  for (Axis axis : {Axis::X, Axis::Y}) {
    if (!session_->Axes.Fit(axis)) {
      throw EAxesError(session_->Axes.Problem(axis));
    }
  }
  const std::string shortFile = ValuesFileName(session_->DataFileName, ValuesForm::Short);
  const std::string longFile = ValuesFileName(session_->DataFileName, ValuesForm::Long);
  ChoiceRequest request;
  request.caption = ExportValuesCaption(session_->UiLanguage());
  request.prompt = ExportValuesPrompt(session_->UiLanguage());
  request.options = ExportValuesOptions(shortFile, longFile, session_->UiLanguage());
  request.options.push_back(
      StepValuesOption(StepValuesFileName(session_->DataFileName), session_->UiLanguage()));
  // A rotated scan's X depends on the height, which only the long form keeps.
  request.initial = session_->Axes.Fit(Axis::X)->plane ? 1 : 0;
  const std::optional<int> choice = dialogs_.Choose(request);
  if (!choice) {
    return;
  }
  if (*choice == 4) {
    ExportStepValues();
    return;
  }
  ValuesOptions options;
  options.form = *choice % 2 == 0 ? ValuesForm::Short : ValuesForm::Long;
  options.pictureHeight = Picture().Height();
  options.points = &session_->Points;
  if (*choice < 2) {
    const std::optional<std::string> name =
        AskValuesFile(options.form == ValuesForm::Short ? shortFile : longFile);
    if (!name) {
      return;
    }
    SaveValues(Cells(), session_->Axes, options, *name);
    dialogs_.ShowMessage(
        ValuesWrittenMessage(NameFromWorkingFolder(*name), session_->UiLanguage()));
  } else {
    options.separator = '\t';
    const std::string text = BuildValuesText(Cells(), session_->Axes, options);
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    dialogs_.ShowMessage(ValuesCopiedMessage(session_->UiLanguage()));
  }
}

void TForm1::ExportStepValues() {
  const StepRange offered = DefaultStepRange(Cells(), session_->Axes);
  const AxisKind xKind = session_->Axes.Kind(Axis::X);
  std::string texts[3];
  for (int i = 0; i < 3; ++i) {
    InputRequest request;
    request.caption = StepValueCaption(i, session_->UiLanguage());
    request.prompt = xKind == AxisKind::Date ? StepDatePrompt(i, session_->UiLanguage())
                                             : StepValuePrompt(i, session_->UiLanguage());
    request.initial = StepRangeText(offered, i, xKind);
    request.maxLength = kValueTextLength;
    request.rejectLineBreaks = true;
    const std::optional<std::string> text = dialogs_.Input(request);
    if (!text) {
      return;
    }
    texts[i] = *text;
  }
  StepRange range;
  try {
    range = ReadStepRange(texts[0], texts[1], texts[2], xKind);
  } catch (const EStepError& error) {
    throw Exception(StepFaultMessage(error.Fault()));
  }
  const std::optional<std::string> name = AskValuesFile(StepValuesFileName(session_->DataFileName));
  if (!name) {
    return;
  }
  SaveStepValues(Cells(), session_->Axes, range, *name);
  dialogs_.ShowMessage(ValuesWrittenMessage(NameFromWorkingFolder(*name), session_->UiLanguage()));
}

std::optional<std::string> TForm1::AskValuesFile(const std::string& offered) {
  FileRequest request;
  request.caption = ValuesFileCaption(session_->UiLanguage());
  request.folder = ShownPictureFolder();
  request.fileName = offered;
  request.filters = ValuesFileFilters(session_->UiLanguage());
  request.defaultSuffix = "csv";
  return dialogs_.AskSaveFile(request);
}

}  // namespace vantrel
