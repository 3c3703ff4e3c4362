#include "CheckOutWindow.h"

#include <QApplication>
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

#include "CheckOutView.h"
#include "FormFront.h"
#include "SwitchMapWidget.h"
#include "UiTimer.h"

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The legend's colours, named as the map shows them.
QString ColourLegend() {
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

// What the check-out core asks of the window.
class CheckOutWindow::View final : public CheckOutView {
 public:
  explicit View(CheckOutWindow& window) : window_(window) {}
  void SetWalkTimer(const TimerSettings& settings) override { window_.walkTimer_->Apply(settings); }
  void SetAnalogTimer(const TimerSettings& settings) override {
    window_.analogTimer_->Apply(settings);
  }
  void WalkChanged() override { window_.ShowWalk(); }
  void AnalogChanged() override { window_.ShowAnalog(); }
  void CopyToClipboard(const std::string& text) override {
    QApplication::clipboard()->setText(Text(text));
    if (window_.status_ != nullptr) window_.status_->setText(QString::fromUtf8(kReportCopiedText));
  }
  void ShowSaveError(const std::string& reason) override {
    QMessageBox box(QMessageBox::Critical, window_.windowTitle(),
                    QString::fromUtf8(kReportNotSavedText) + Text(reason), QMessageBox::Ok,
                    &window_);
    box.exec();
  }

 private:
  CheckOutWindow& window_;
};

// The analog input's last seconds, oldest at the left, scaled to the values shown.
class CheckOutWindow::Plot final : public QWidget {
 public:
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
    const std::vector<std::int32_t> values = core_.Analog().History();
    if (values.size() < 2) return;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double span = std::max(1.0, static_cast<double>(*high) - *low);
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

CheckOutWindow::CheckOutWindow(const FormFront& form, CheckOutBoard board, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(std::make_unique<View>(*this)), handle_(board.handle) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Text(CheckOutTitle(board.identifier)));
  walkTimer_ = new UiTimer(this);
  analogTimer_ = new UiTimer(this);
  core_ = form.MakeCheckOut(*view_, board);
  walkTimer_->SetOnTimer([this] { core_->WalkTimer(); });
  analogTimer_->SetOnTimer([this] { core_->AnalogTimer(); });
  BuildControls(board);
  frame_ = new QTimer(this);
  frame_->setTimerType(Qt::PreciseTimer);
  connect(frame_, &QTimer::timeout, this, &CheckOutWindow::ShowSwitches);
  frame_->start(kFrameMs);
  ShowSwitches();
  ShowWalk();
  ShowAnalog();
}

CheckOutWindow::~CheckOutWindow() {
  core_->Close();
}

void CheckOutWindow::closeEvent(QCloseEvent* event) {
  // The walked outputs go off now, while the library is surely open.
  core_->Close();
  frame_->stop();
  event->accept();
}

QPushButton* CheckOutWindow::Button(CheckOutCommand command) const {
  const auto found = buttons_.find(command);
  return found != buttons_.end() ? found->second : nullptr;
}

QLineEdit* CheckOutWindow::Field(CheckOutField field) const {
  const auto found = fields_.find(field);
  return found != fields_.end() ? found->second : nullptr;
}

void CheckOutWindow::BuildControls(const CheckOutBoard& board) {
  auto* layout = new QVBoxLayout(this);
  const auto button = [this](CheckOutCommand command, QLayout* into) {
    const CheckOutButtonDesign* design = FindCheckOutButton(command);
    auto* b = new QPushButton(QString::fromUtf8(design->caption), this);
    b->setAccessibleName(QString::fromUtf8(design->accessibleName));
    b->setAutoDefault(false);
    if (design->key != nullptr) {
      // A key of its own, shown in the tool tip; a field keeps the letters typed into it.
      auto* key = new QShortcut(QKeySequence(QString::fromLatin1(design->key)), this);
      connect(key, &QShortcut::activated, b, [b] {
        if (b->isEnabled()) b->click();
      });
      b->setToolTip(QStringLiteral("Key: %1").arg(QString::fromLatin1(design->key)));
    }
    connect(b, &QPushButton::clicked, this, [this, command] { Run(command); });
    buttons_[command] = b;
    into->addWidget(b);
    return b;
  };
  const auto field = [this](CheckOutField which, QLayout* into) {
    const CheckOutFieldDesign* design = nullptr;
    for (const CheckOutFieldDesign& d : CheckOutFields())
      if (d.field == which) design = &d;
    auto* label = new QLabel(QString::fromUtf8(design->label), this);
    auto* edit = new QLineEdit(this);
    edit->setAccessibleName(QString::fromUtf8(design->accessibleName));
    edit->setText(Text(CheckOutFieldText(*core_, which)));
    label->setBuddy(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this, which] { FieldEdited(which); });
    fields_[which] = edit;
    into->addWidget(label);
    into->addWidget(edit);
    return edit;
  };

  // The switches.
  summary_ = new QLabel(this);
  summary_->setAccessibleName(QString::fromUtf8(kSummaryName));
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary_);
  legend_ = new QLabel(this);
  legend_->setAccessibleName(QString::fromUtf8(kLegendName));
  layout->addWidget(legend_);
  auto* colours = new QLabel(ColourLegend(), this);
  colours->setAccessibleName(QString::fromUtf8(kColoursName));
  layout->addWidget(colours);
  auto* switchRow = new QHBoxLayout;
  button(CheckOutCommand::ResetSwitches, switchRow);
  field(CheckOutField::ChatterWindowMs, switchRow)->setMaximumWidth(60);
  switchRow->addStretch();
  layout->addLayout(switchRow);
  map_ = new SwitchMapWidget(core_->Switches(), this);
  map_->setMinimumHeight(SwitchMapWidget::kCellHeight * 4 + 4);
  layout->addWidget(map_, 1);

  // The outputs.
  auto* outputs = new QGroupBox(QString::fromUtf8(kOutputsGroupTitle), this);
  auto* outputsLayout = new QVBoxLayout(outputs);
  auto* walks = new QHBoxLayout;
  const auto has = [&board](ChannelKind kind) { return !Channels(board.caps, kind).Empty(); };
  button(CheckOutCommand::WalkLeds, walks)->setEnabled(has(ChannelKind::Led));
  button(CheckOutCommand::WalkDigits, walks)->setEnabled(has(ChannelKind::SevenSegment));
  button(CheckOutCommand::WalkDatalines, walks)->setEnabled(has(ChannelKind::Dataline));
  button(CheckOutCommand::WalkBrightness, walks)->setEnabled(has(ChannelKind::SevenSegment));
  field(CheckOutField::BrightnessLevels, walks)->setText(QStringLiteral("0 5 10 15"));
  outputsLayout->addLayout(walks);
  auto* steps = new QHBoxLayout;
  for (CheckOutCommand command :
       {CheckOutCommand::Previous, CheckOutCommand::Next, CheckOutCommand::Auto,
        CheckOutCommand::Stop, CheckOutCommand::Seen, CheckOutCommand::NotSeen})
    button(command, steps);
  field(CheckOutField::AutoIntervalMs, steps)->setMaximumWidth(60);
  outputsLayout->addLayout(steps);
  walk_ = new QLabel(outputs);
  walk_->setAccessibleName(QString::fromUtf8(kWalkName));
  outputsLayout->addWidget(walk_);
  layout->addWidget(outputs);

  // The analog input.
  auto* analog = new QGroupBox(QString::fromUtf8(kAnalogGroupTitle), this);
  auto* analogLayout = new QVBoxLayout(analog);
  analog_ = new QLabel(analog);
  analog_->setAccessibleName(QString::fromUtf8(kAnalogName));
  analogLayout->addWidget(analog_);
  plot_ = new Plot(*core_, analog);
  analogLayout->addWidget(plot_);
  auto* analogRow = new QHBoxLayout;
  field(CheckOutField::AnalogReadsPerSecond, analogRow)->setMaximumWidth(60);
  button(CheckOutCommand::ResetAnalog, analogRow);
  analogRow->addStretch();
  analogLayout->addLayout(analogRow);
  analog->setEnabled(core_->HasAnalog());
  if (!core_->HasAnalog()) analog_->setText(QString::fromUtf8(kNoAnalogText));
  layout->addWidget(analog);
  // A small board's map stops at its rows: the room left goes below the groups, not between
  // the lines above the map.
  layout->addStretch(1);

  // The report.
  auto* reportRow = new QHBoxLayout;
  button(CheckOutCommand::SaveReport, reportRow);
  button(CheckOutCommand::CopyReport, reportRow);
  status_ = new QLabel(this);
  status_->setAccessibleName(QString::fromUtf8(kStatusName));
  reportRow->addWidget(status_, 1);
  layout->addLayout(reportRow);
  resize(760, 720);
}

void CheckOutWindow::Run(CheckOutCommand command) {
  if (command == CheckOutCommand::SaveReport) {
    SaveReport();
    return;
  }
  CheckOutInputs inputs;
  if (QLineEdit* levels = Field(CheckOutField::BrightnessLevels))
    inputs.brightnessLevels = levels->text().toStdString();
  const std::string refused = RunCheckOutCommand(*core_, command, inputs);
  status_->setText(Text(refused));
  if (command == CheckOutCommand::ResetSwitches) ShowSwitches();
}

void CheckOutWindow::FieldEdited(CheckOutField field) {
  QLineEdit* edit = Field(field);
  if (edit == nullptr) return;
  if (ApplyCheckOutField(*core_, field, edit->text().trimmed().toStdString())) {
    status_->clear();
    return;
  }
  status_->setText(QString::fromUtf8(kNotANumberText) + edit->text());
  if (field != CheckOutField::BrightnessLevels)
    edit->setText(Text(CheckOutFieldText(*core_, field)));
}

void CheckOutWindow::SaveReport() {
  QString path;
  if (choosePath_) {
    path = choosePath_();
  } else {
    const QString suggested = QDir::home().filePath(windowTitle().section(QLatin1Char(' '), 1) +
                                                    QStringLiteral("-check-out.html"));
    path = QFileDialog::getSaveFileName(this, QStringLiteral("Save report"), suggested,
                                        QStringLiteral("Web page (*.html)"));
  }
  if (path.isEmpty()) return;
  if (core_->SaveReportTo(QDir::toNativeSeparators(path).toStdString()))
    status_->setText(QString::fromUtf8(kReportSavedText) + path);
}

void CheckOutWindow::ShowSwitches() {
  const std::uint64_t version = core_->SwitchVersion();
  if (version == shownVersion_) return;
  shownVersion_ = version;
  const SwitchCoverage& switches = core_->Switches();
  summary_->setText(Text(SummaryLine(switches.Switches(), switches.Summary())));
  legend_->setText(Text(LegendLine(switches.DirectionsSeen())));
  map_->CoverageChanged();
}

void CheckOutWindow::ShowWalk() {
  if (walk_ == nullptr) return;
  walk_->setText(Text(WalkLine(core_->Walk(), core_->Auto())));
  const bool running = core_->Walk().Running();
  for (CheckOutCommand command :
       {CheckOutCommand::Previous, CheckOutCommand::Next, CheckOutCommand::Auto,
        CheckOutCommand::Stop, CheckOutCommand::Seen, CheckOutCommand::NotSeen})
    if (QPushButton* b = Button(command)) b->setEnabled(running);
}

void CheckOutWindow::ShowAnalog() {
  if (analog_ == nullptr || !core_->HasAnalog()) return;
  analog_->setText(Text(AnalogLine(core_->Analog().Figures())));
  plot_->update();
}
