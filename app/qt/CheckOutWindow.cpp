/*
 * Builds the Qt window of one board check-out and serves as the view the check-out core drives.
 * The constructor creates the two UiTimers, then the core through MakeCore, then the controls,
 * which read the core's switch, walk and analog state; a precise frame timer then calls
 * ShowSwitches every kFrameMs. Buttons, fields, the stay-on-mark box and the shortcuts pass the
 * operator's actions to Run, FieldEdited, FieldEntered, StayOnMarkToggled and UndoReset. The view
 * overrides only forward to the controls looked up by command, field or line. Closing the window
 * calls Core().Close(), and the destructor calls it again.
 */
#include "CheckOutWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "FormFront.h"
#include "OutputMapWidget.h"
#include "SwitchMapWidget.h"
#include "UiTimer.h"
#include "WindowAccessible.h"

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The legend's colours, named as the map shows them.
QString ColourLegend() {
  // Builds one coloured swatch per entry of kCellLooks, then a hollow square in the changed-last
  // colour followed by its caption, as rich text for a QLabel.
  QString legend;
  for (CellLook look : kCellLooks) {
    legend += QStringLiteral("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;</span> %2 &nbsp;")
                  .arg(SwitchMapWidget::ColourOf(look).name(), QString::fromLatin1(LookName(look)));
  }
  return legend +
         QStringLiteral("<span style=\"color:%1\">&#9633;</span> ")
             .arg(QString::fromStdString(WebColour(kChangedLastColour))) +
         QString::fromUtf8(kChangedLastText);
}

}  // namespace

// The analog input's last seconds, oldest at the left, scaled to the values shown.
class CheckOutWindow::Plot final : public QWidget {
 public:
  // Keeps a reference to the core, so the plot must not outlive it; the window owns both.
  Plot(const CheckOutCore& core, QWidget* parent) : QWidget(parent), core_(core) {
    setMinimumHeight(60);
    setAccessibleName(QString::fromUtf8(kPlotName));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Copies the whole history on each paint.
    const std::vector<std::int32_t> values = core_.Analog().History();
    // With fewer than two samples there is no line, so only the frame is drawn.
    if (values.size() < 2) return;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // A span of at least 1 avoids dividing by zero when every sample is equal; such a flat history
    // is drawn along the bottom, at y = height - 3.
    const double span = std::max(1.0, static_cast<double>(*high) - *low);
    // A 2-pixel inset on each side. Example: samples {10, 20, 30} in a 104 by 65 widget give dx =
    // 50, x = 2, 52, 102 and y = 62, 32, 2.
    const double dx = static_cast<double>(width() - 4) / static_cast<double>(values.size() - 1);
    QPolygonF line;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double y = 2 + (height() - 5) * (1.0 - (values[i] - *low) / span);
      line << QPointF(2 + dx * static_cast<double>(i), y);
    }
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    painter.drawPolyline(line);
  }

 private:
  const CheckOutCore& core_;
};

// The order matters: the timers exist before MakeCore, and the controls are built after it because
// the map, output map and plot bind to the core's state.
CheckOutWindow::CheckOutWindow(const FormFront& form, CheckOutBoard board, QWidget* parent)
    : QWidget(parent, Qt::Window), handle_(board.handle), line_(board.line) {
  InstallWindowAccessibility();
  // Closing deletes the window, so the destructor runs after closeEvent has already closed the
  // core.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Text(CheckOutTitle(board.identifier)));
  walkTimer_ = new UiTimer(this);
  analogTimer_ = new UiTimer(this);
  MakeCore(form, std::move(board));
  // The timer callbacks are set only after MakeCore, because they reach the core through Core().
  walkTimer_->SetOnTimer([this] { Core().WalkTimer(); });
  analogTimer_->SetOnTimer([this] { Core().AnalogTimer(); });
  BuildControls();
  frame_ = new QTimer(this);
  // A precise timer keeps the 17 ms frame to the millisecond, so the map is not repainted at a
  // coarser rate.
  frame_->setTimerType(Qt::PreciseTimer);
  connect(frame_, &QTimer::timeout, this, [this] { ShowSwitches(); });
  frame_->start(kFrameMs);
  // Started only once the controls and the frame timer exist.
  Start();
}

CheckOutWindow::~CheckOutWindow() {
  Core().Close();
}

void CheckOutWindow::closeEvent(QCloseEvent* event) {
  // The walked outputs go off now, while the library is surely open.
  Core().Close();
  // Stopping the frame here means no ShowSwitches runs between the close and the deletion.
  frame_->stop();
  event->accept();
}

QPushButton* CheckOutWindow::Button(CheckOutCommand command) const {
  const auto found = buttons_.find(command);
  // Null for a command that has no button in this window; the forwarding overrides then do
  // nothing.
  return found != buttons_.end() ? found->second : nullptr;
}

QLineEdit* CheckOutWindow::Field(CheckOutField field) const {
  const auto found = fields_.find(field);
  return found != fields_.end() ? found->second : nullptr;
}

void CheckOutWindow::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  // Makes a button from the command's design, records it under its command and adds it to the
  // given row.
  const auto button = [this](CheckOutCommand command, QLayout* into) {
    const CheckOutButtonDesign* design = FindCheckOutButton(command);
    auto* b = new QPushButton(QString::fromUtf8(design->caption), this);
    b->setAccessibleName(QString::fromUtf8(design->accessibleName));
    // No button becomes the default that Return would press, so Return in a field reaches only the
    // field's handlers.
    b->setAutoDefault(false);
    if (design->key != nullptr) {
      // A key of its own, shown in the tool tip; a field keeps the letters typed into it.
      auto* key = new QShortcut(QKeySequence(QString::fromLatin1(design->key)), this);
      connect(key, &QShortcut::activated, b, [b] {
        // A shortcut fires even when its button is disabled; this check keeps the key from running
        // a command the core has turned off.
        if (b->isEnabled()) b->click();
      });
      b->setToolTip(QStringLiteral("Key: %1").arg(QString::fromLatin1(design->key)));
    }
    connect(b, &QPushButton::clicked, this, [this, command] { Run(command); });
    // A second button for the same command would replace the first in the map.
    buttons_[command] = b;
    into->addWidget(b);
    return b;
  };
  const auto lineLabel = [this](CheckOutLine which, const char* accessibleName, QWidget* in) {
    auto* label = new QLabel(in);
    // A longer text wraps in the width there is; the window never widens for it.
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setAccessibleName(QString::fromUtf8(accessibleName));
    // The label is stored at the line's enum value, so Label and SetLineText find it by index.
    lines_[static_cast<std::size_t>(which)] = label;
    return label;
  };
  const auto field = [this](CheckOutField which, QLayout* into) {
    const CheckOutFieldDesign* design = FindCheckOutField(which);
    auto* label = new QLabel(QString::fromUtf8(design->label), this);
    auto* edit = new QLineEdit(this);
    edit->setAccessibleName(QString::fromUtf8(design->accessibleName));
    label->setBuddy(edit);
    // Leaving a field calls FieldEdited; pressing Return calls FieldEntered and also finishes
    // editing.
    connect(edit, &QLineEdit::editingFinished, this, [this, which] { FieldEdited(which); });
    connect(edit, &QLineEdit::returnPressed, this, [this, which] { FieldEntered(which); });
    fields_[which] = edit;
    into->addWidget(label);
    into->addWidget(edit);
    return edit;
  };

  // The switches.
  QLabel* summary = lineLabel(CheckOutLine::Summary, kSummaryName, this);
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary);
  layout->addWidget(lineLabel(CheckOutLine::Legend, kLegendName, this));
  auto* colours = new QLabel(ColourLegend(), this);
  colours->setAccessibleName(QString::fromUtf8(kColoursName));
  layout->addWidget(colours);
  auto* switchRow = new QHBoxLayout;
  button(CheckOutCommand::ResetSwitches, switchRow);
  field(CheckOutField::ChatterWindowMs, switchRow)->setMaximumWidth(60);
  switchRow->addStretch();
  layout->addLayout(switchRow);
  // The switch map and, beside it, the output map.
  auto* maps = new QHBoxLayout;
  map_ = new SwitchMapWidget(Core().Switches(), this);
  // Tall enough for four rows of cells plus a 4-pixel margin.
  map_->setMinimumHeight(SwitchMapWidget::kCellHeight * 4 + 4);
  // The switch map takes all spare width; the output map keeps its own size at the top.
  maps->addWidget(map_, 1);
  outputs_ = new OutputMapWidget(Core().Walk(), this);
  maps->addWidget(outputs_, 0, Qt::AlignTop);
  layout->addLayout(maps, 1);

  // The outputs.
  auto* outputs = new QGroupBox(QString::fromUtf8(kOutputsGroupTitle), this);
  auto* outputsLayout = new QVBoxLayout(outputs);
  auto* walks = new QHBoxLayout;
  for (CheckOutCommand command : kWalkCommands) button(command, walks);
  field(CheckOutField::BrightnessLevels, walks);
  outputsLayout->addLayout(walks);
  auto* steps = new QHBoxLayout;
  for (CheckOutCommand command : kStepCommands) button(command, steps);
  field(CheckOutField::AutoIntervalMs, steps)->setMaximumWidth(60);
  outputsLayout->addLayout(steps);
  stayOnMark_ = new QCheckBox(QString::fromUtf8(kStayOnMarkCaption), outputs);
  stayOnMark_->setAccessibleName(QString::fromUtf8(kStayOnMarkName));
  // The toggled signal also fires when SetStayOnMarkChecked changes the state, not only on a
  // click.
  connect(stayOnMark_, &QCheckBox::toggled, this, [this] { StayOnMarkToggled(); });
  outputsLayout->addWidget(stayOnMark_);
  outputsLayout->addWidget(lineLabel(CheckOutLine::Walk, kWalkName, outputs));
  layout->addWidget(outputs);

  // The analog input.
  auto* analog = new QGroupBox(QString::fromUtf8(kAnalogGroupTitle), this);
  auto* analogLayout = new QVBoxLayout(analog);
  analogLayout->addWidget(lineLabel(CheckOutLine::Analog, kAnalogName, analog));
  plot_ = new Plot(Core(), analog);
  analogLayout->addWidget(plot_);
  auto* analogRow = new QHBoxLayout;
  field(CheckOutField::AnalogReadsPerSecond, analogRow)->setMaximumWidth(60);
  button(CheckOutCommand::ResetAnalog, analogRow);
  analogRow->addStretch();
  analogLayout->addLayout(analogRow);
  // Kept so that EnableAnalog enables or disables the whole group, its field and button included.
  analogGroup_ = analog;
  layout->addWidget(analog);
  // A small board's map stops at its rows: the room left goes below the groups, not between
  // the lines above the map. The map's stretch takes the room first.
  layout->addStretch(0);

  // The report.
  auto* reportRow = new QHBoxLayout;
  button(CheckOutCommand::SaveReport, reportRow);
  button(CheckOutCommand::CopyReport, reportRow);
  reportRow->addWidget(lineLabel(CheckOutLine::Status, kStatusName, this), 1);
  layout->addLayout(reportRow);
  // A field keeps Ctrl+Z for its own typing (it takes the shortcut first).
  connect(new QShortcut(QKeySequence(QString::fromLatin1(kUndoKey)), this), &QShortcut::activated,
          this, [this] { UndoReset(); });
  connect(new QShortcut(QKeySequence(QString::fromLatin1(kCloseKey)), this), &QShortcut::activated,
          this, &QWidget::close);
  resize(760, 720);
}

// --- what the front asks of the controls ------------------------------------------------

void CheckOutWindow::SetWalkTimer(const TimerSettings& settings) {
  walkTimer_->Apply(settings);
}

void CheckOutWindow::SetAnalogTimer(const TimerSettings& settings) {
  analogTimer_->Apply(settings);
}

void CheckOutWindow::ShowSaveError(const std::string& reason) {
  // Titled as the console's own boxes are.
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromUtf8(kReportNotSavedText) + Text(reason), QMessageBox::Ok, this);
  box.exec();
}

std::string CheckOutWindow::FieldText(CheckOutField field) const {
  const QLineEdit* edit = Field(field);
  // An unknown field reads as empty text.
  return edit != nullptr ? edit->text().toStdString() : std::string();
}

void CheckOutWindow::SetFieldText(CheckOutField field, const std::string& text) {
  if (QLineEdit* edit = Field(field)) edit->setText(Text(text));
}

void CheckOutWindow::SetLineText(CheckOutLine line, const std::string& text) {
  if (QLabel* label = Label(line)) {
    label->setText(Text(text));
    // A reader gets the line's name and, as its description, what it says now; setting it
    // tells a listening reader of the change.
    label->setAccessibleDescription(label->text());
  }
}

void CheckOutWindow::EnableCommand(CheckOutCommand command, bool on) {
  if (QPushButton* b = Button(command)) b->setEnabled(on);
}

void CheckOutWindow::FocusCommands() {
  // Focus goes to the switch map.
  map_->setFocus(Qt::OtherFocusReason);
}

void CheckOutWindow::EnableAnalog(bool on) {
  analogGroup_->setEnabled(on);
}

void CheckOutWindow::RepaintMap() {
  map_->CoverageChanged();
}

void CheckOutWindow::RepaintOutputs(const std::string& readerLine) {
  outputs_->WalkChanged(Text(readerLine));
}

bool CheckOutWindow::StayOnMarkChecked() const {
  return stayOnMark_->isChecked();
}

void CheckOutWindow::SetStayOnMarkChecked(bool on) {
  stayOnMark_->setChecked(on);
}

void CheckOutWindow::RepaintPlot() {
  plot_->update();
}

bool CheckOutWindow::PutOnClipboard(const std::string& text) {
  // Always reports success.
  QApplication::clipboard()->setText(Text(text));
  return true;
}

std::string CheckOutWindow::AskSavePath() {
  QString path;
  // A chooser set by SetSavePathChooser replaces the file dialog.
  if (choosePath_) {
    path = choosePath_();
  } else {
    // Suggests a file in the home folder named from the title minus its first word; a title "A B
    // C" suggests "B C-check-out.html".
    const QString suggested = QDir::home().filePath(windowTitle().section(QLatin1Char(' '), 1) +
                                                    QStringLiteral("-check-out.html"));
    path = QFileDialog::getSaveFileName(this, QStringLiteral("Save report"), suggested,
                                        QStringLiteral("Web page (*.html)"));
  }
  // A cancelled dialog gives an empty path, which saves nothing; separators follow the platform's
  // convention.
  return QDir::toNativeSeparators(path).toStdString();
}
