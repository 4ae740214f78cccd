// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/axes_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A residual over one pixel means a point or its value is likely wrong.
constexpr double kResidualWarning = 1.0;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Always with "." and two decimals, whatever the locale.
QString Pixels(double value) {
  return QString::number(value, 'f', 2);
}

// The flags given here replace the default ones and leave out Qt::ItemIsEditable, so a cell can be
// selected but not typed into: the list shows the calibration and changes only when ShowAxes fills
// it again.
QTableWidgetItem* Item(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

// Builds the widgets without their words. The title, column headings, scale names and button
// caption come from ShowAxes, which knows the language, so it has to run before the window is of
// use.
AxesWindow::AxesWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("AxesWindow1"));
  auto* layout = new QVBoxLayout(this);
  Points = new QTableWidget(0, 5, this);
  Points->setObjectName(QStringLiteral("Points"));
  Points->setSelectionBehavior(QAbstractItemView::SelectRows);
  Points->setSelectionMode(QAbstractItemView::SingleSelection);
  Points->verticalHeader()->hide();
  layout->addWidget(Points);

  auto* axes = new QGridLayout();
  for (Axis axis : {Axis::X, Axis::Y}) {
    const int i = static_cast<int>(axis);
    auto* scale = new QComboBox(this);
    scale->setObjectName(QString::fromLatin1(AxisName(axis)) + QStringLiteral("Scale"));
    // Two blank entries fix the indexes, 0 linear and 1 logarithmic; ShowAxes only renames them.
    // They are added before the connect below because the first entry moves the current index from
    // -1 to 0, which would otherwise emit ScaleRequested.
    scale->addItems({QString(), QString()});
    connect(scale, &QComboBox::currentIndexChanged, this, [this, axis](int index) {
      emit ScaleRequested(axis, index == 1 ? AxisScale::Logarithmic : AxisScale::Linear);
    });
    auto* fit = new QLabel(this);
    fit->setObjectName(QString::fromLatin1(AxisName(axis)) + QStringLiteral("Fit"));
    // Shown character by character, so a "<" in a message is not taken for markup.
    fit->setTextFormat(Qt::PlainText);
    fit->setWordWrap(true);
    axes->addWidget(new QLabel(QString::fromLatin1(AxisName(axis)), this), i, 0);
    axes->addWidget(scale, i, 1);
    axes->addWidget(fit, i, 2);
    axes->setColumnStretch(2, 1);
    Scales[std::size_t(i)] = scale;
    Fits[std::size_t(i)] = fit;
  }
  layout->addLayout(axes);
  DeleteButton = new QPushButton(this);
  DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  layout->addWidget(DeleteButton);
  resize(460, 320);
}

// Rebuilds the whole list on each call, so a selection is not carried over. The X points come
// first, then the Y points, each axis in the order of its own vector.
void AxesWindow::ShowAxes(const Calibration& axes, Language language) {
  const AxesWindowTexts& words = AxesWindowWords(language);
  setWindowTitle(QString::fromUtf8(words.title));
  DeleteButton->setText(QString::fromUtf8(words.deletePoint));
  QStringList columns;
  for (const char* column : words.columns) {
    columns << QString::fromUtf8(column);
  }
  Points->setHorizontalHeaderLabels(columns);
  // Emptied together with the table: DeleteSelected looks up a table row by its number here, so
  // the two must grow in step.
  rows_.clear();
  Points->setRowCount(0);
  for (Axis axis : {Axis::X, Axis::Y}) {
    const std::size_t i = static_cast<std::size_t>(axis);
    // Null while the axis has no fit; its residual cells then stay blank and its label gives the
    // problem instead.
    const AxisFit* fit = axes.Fit(axis);
    const std::vector<AxisPoint>& points = axes.Points(axis);
    // The worst point of a fitted axis, marked when it is off by over a pixel.
    int worst = -1;
    double largest = 0;
    for (std::size_t p = 0; p < points.size(); ++p) {
      const int row = Points->rowCount();
      Points->insertRow(row);
      rows_.push_back({axis, static_cast<int>(p)});
      Points->setItem(row, 0, Item(QString::fromLatin1(AxisName(axis))));
      Points->setItem(row, 1, Item(QString::number(points[p].x)));
      Points->setItem(row, 2, Item(QString::number(points[p].height)));
      Points->setItem(row, 3, Item(Q(axes.ValueText(axis, points[p].value))));
      const double residual = fit ? fit->Residual(points[p]) : 0;
      Points->setItem(row, 4, Item(fit ? Pixels(residual) : QString()));
      // The first point is taken whatever its residual, later ones only when strictly larger. With
      // residuals 0.40, 1.30 and 1.30 the second point is marked, not the third.
      if (fit && (worst < 0 || residual > largest)) {
        worst = row;
        largest = residual;
      }
    }
    // Compares the unrounded residual: 1.004 warns although the cell reads 1.00, while exactly 1
    // does not.
    const bool warn = worst >= 0 && largest > kResidualWarning;
    if (warn) {
      Points->item(worst, 4)->setForeground(Qt::red);
    }
    {
      // Without the blocker, setting the index from the calibration would emit ScaleRequested as
      // if the user had chosen a scale.
      const QSignalBlocker quiet(Scales[i]);
      Scales[i]->setItemText(0, QString::fromUtf8(words.linear));
      Scales[i]->setItemText(1, QString::fromUtf8(words.logarithmic));
      Scales[i]->setCurrentIndex(axes.Scale(axis) == AxisScale::Logarithmic ? 1 : 0);
    }
    const std::string text = fit ? FitSummary(fit->plane, Pixels(largest).toStdString(), language)
                                 : AxesFaultMessage(axes.Problem(axis));
    Fits[i]->setText(Q(text));
    // The empty style sheet takes away the red that an earlier call may have left.
    Fits[i]->setStyleSheet(warn ? QStringLiteral("color: red") : QString());
  }
  Points->resizeColumnsToContents();
}

void AxesWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  emit ShownChanged();
}

// Closing the window hides it too, so this also reports a close.
void AxesWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  emit ShownChanged();
}

// Turns the selected row into an axis and an index within that axis. With three X points, row 4 is
// the Y axis' point 1. With no current row, currentRow() is -1 and nothing is asked for.
void AxesWindow::DeleteSelected() {
  const int row = Points->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
    return;
  }
  // Both arguments are passed by value, so a receiver may call ShowAxes, which clears rows_, while
  // the signal is being handled.
  emit DeleteRequested(rows_[std::size_t(row)].axis, rows_[std::size_t(row)].index);
}

}  // namespace vantrel
