// The axes items of the picture menu, the Axes window's requests and the note
// of chart values under the pointer.
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "commands/values_export.h"
#include "commands/values_step.h"
#include "model/axes.h"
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
  const std::string name = AxesFileName(DataFileName);
  AxesFile = name;
  if (!FileExists(name)) {
    return;
  }
  // A damaged file is reported and left alone: it is written again only
  // when the user changes a point, from what the window then holds.
  try {
    RawBuffer<char> bytes;
    ReadWholeFile(name, bytes);
    Axes = Calibration::FromText(std::string_view(bytes.data(), bytes.size()));
  } catch (const EAxesError& error) {
    dialogs_.ShowError(ErrorBoxText(AxesFileDamagedMessage(name, AxesFaultMessage(error.Fault()))));
  } catch (Exception& error) {
    error.Reason().Concerns(name, FileRole::kAxes);
    dialogs_.ShowError(ErrorBoxText(AxesFileDamagedMessage(name, error.Message())),
                       ReasonText(error.Reason(), UiLanguage));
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
  const AxisPoint pixel{PointerX, Picture().Height() - PointerY, 0};
  InputRequest request;
  request.caption = AxisValueCaption(axis, UiLanguage);
  request.prompt = AxisValuePrompt(axis, pixel.x, pixel.height, UiLanguage);
  request.maxLength = kValueTextLength;
  request.rejectLineBreaks = true;
  const std::optional<std::string> text = dialogs_.Input(request);
  if (!text) {
    return;
  }
  const std::optional<double> value = ParseAxisValue(*text);
  if (!value) {
    throw Exception(NotAValueMessage(*text));
  }
  Axes.AddPoint(axis, {pixel.x, pixel.height, *value});
  AxesChanged();
}

void TForm1::AxesWindow1DeletePoint(Axis axis, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= Axes.Points(axis).size()) {
    return;
  }
  Axes.RemovePoint(axis, static_cast<std::size_t>(index));
  AxesChanged();
}

void TForm1::AxesWindow1ScaleChange(Axis axis, AxisScale scale) {
  if (Axes.Scale(axis) == scale) {
    return;
  }
  try {
    Axes.SetScale(axis, scale);
  } catch (...) {
    // The window shows the scale it asked for; put it back before the error box.
    if (AxesWindow1) {
      AxesWindow1->ShowAxes(Axes, UiLanguage);
    }
    throw;
  }
  AxesChanged();
}

void TForm1::AxesChanged() {
  if (AxesWindow1) {
    AxesWindow1->ShowAxes(Axes, UiLanguage);
  }
  ShowChartValues();
  ShowAxesGrid();
  RefreshPlot();
  // Without a name the axes file was never looked for (no table was read):
  // writing would replace a file that was never loaded.
  if (!AxesFile.empty()) {
    WriteFileAtomically(AxesFile, Axes.ToText());
  }
}

void TForm1::ShowChartValues() {
  PictureNotes->Show(Qt::BottomLeftCorner, QString::fromStdString(ChartValuesNote(
                                               Axes, PointerX, Picture().Height() - PointerY)));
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
  }
  AxesWindow1->ShowAxes(Axes, UiLanguage);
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
    if (!Axes.Fit(axis)) {
      throw EAxesError(Axes.Problem(axis));
    }
  }
  const std::string shortFile = ValuesFileName(DataFileName, ValuesForm::Short);
  const std::string longFile = ValuesFileName(DataFileName, ValuesForm::Long);
  ChoiceRequest request;
  request.caption = ExportValuesCaption(UiLanguage);
  request.prompt = ExportValuesPrompt(UiLanguage);
  request.options = ExportValuesOptions(shortFile, longFile, UiLanguage);
  request.options.push_back(StepValuesOption(StepValuesFileName(DataFileName), UiLanguage));
  // A rotated scan's X depends on the height, which only the long form keeps.
  request.initial = Axes.Fit(Axis::X)->plane ? 1 : 0;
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
  options.points = &Points;
  if (*choice < 2) {
    const std::optional<std::string> name =
        AskValuesFile(options.form == ValuesForm::Short ? shortFile : longFile);
    if (!name) {
      return;
    }
    SaveValues(Cells(), Axes, options, *name);
    dialogs_.ShowMessage(ValuesWrittenMessage(NameFromWorkingFolder(*name), UiLanguage));
  } else {
    options.separator = '\t';
    const std::string text = BuildValuesText(Cells(), Axes, options);
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    dialogs_.ShowMessage(ValuesCopiedMessage(UiLanguage));
  }
}

void TForm1::ExportStepValues() {
  const StepRange offered = DefaultStepRange(Cells(), Axes);
  const double defaults[] = {offered.start, offered.step, offered.end};
  std::string texts[3];
  for (int i = 0; i < 3; ++i) {
    InputRequest request;
    request.caption = StepValueCaption(i, UiLanguage);
    request.prompt = StepValuePrompt(i, UiLanguage);
    request.initial = ShortestText(defaults[i]);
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
    range = ReadStepRange(texts[0], texts[1], texts[2]);
  } catch (const EStepError& error) {
    throw Exception(StepFaultMessage(error.Fault()));
  }
  const std::optional<std::string> name = AskValuesFile(StepValuesFileName(DataFileName));
  if (!name) {
    return;
  }
  SaveStepValues(Cells(), Axes, range, *name);
  dialogs_.ShowMessage(ValuesWrittenMessage(NameFromWorkingFolder(*name), UiLanguage));
}

std::optional<std::string> TForm1::AskValuesFile(const std::string& offered) {
  FileRequest request;
  request.caption = ValuesFileCaption(UiLanguage);
  request.folder = ShownPictureFolder();
  request.fileName = offered;
  request.filters = ValuesFileFilters(UiLanguage);
  request.defaultSuffix = "csv";
  return dialogs_.AskSaveFile(request);
}

}  // namespace vantrel
