/*
 * Builds the Qt widget for one board. The header shows the identifier, type, date and handle, a
 * status label and an "unplugged" check box. Below it, a section is added for each channel kind
 * the board has, and an analog slider appears when the feature bit is set. User actions on the
 * check box, switch pad and slider are re-emitted as this card's signals, each tagged with the
 * board's index. ShowState pushes a PanelBoardState into whichever widgets exist, and the
 * constructor ends by showing the blank state.
 */
#include "BoardCard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "PanelWidgets.h"
#include "UnitBoardcaps.h"

namespace {

// Goes through FixedFieldText, then reads the bytes as Latin-1, so each byte becomes one character
// whatever it holds.
template <std::size_t N>
QString Fixed(const char (&field)[N]) {
  const std::string text = FixedFieldText(field);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// For example, 1 and 16 give "1..16".
QString Range(std::int32_t first, std::int32_t last) {
  return QStringLiteral("%1..%2").arg(first).arg(last);
}

// Section headings are bold, at 90 % of the label's default point size.
QLabel* Title(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 0.9);
  label->setFont(font);
  return label;
}

}  // namespace

BoardCard::BoardCard(std::uint32_t index, const PanelBoardInfo& info, QWidget* parent)
    : QFrame(parent), index_(index), info_(info) {
  setFrameShape(QFrame::StyledPanel);
  setObjectName(QString::fromLatin1(info.identifier.c_str()));
  const BOARDCAPS& caps = info.caps;
  auto* layout = new QVBoxLayout(this);

  auto* header = new QHBoxLayout;
  // Rich text; the identifier, type and date come from the board record, so they are HTML-escaped
  // before going into the markup.
  auto* name =
      new QLabel(QStringLiteral("<b>%1</b>&nbsp;&nbsp; type %2 &nbsp; date %3 &nbsp; handle %4")
                     .arg(QString::fromLatin1(info.identifier.c_str()).toHtmlEscaped(),
                          Fixed(caps.szBoardType).toHtmlEscaped(),
                          Fixed(caps.szManufactureDate).toHtmlEscaped())
                     .arg(info.handle),
                 this);
  header->addWidget(name);
  status_ = new QLabel(this);
  header->addWidget(status_);
  header->addStretch();
  unplugged_ = new QCheckBox(QStringLiteral("unplugged"), this);
  header->addWidget(unplugged_);
  layout->addLayout(header);
  // The lambda adds index_, so a listener can tell which card's box changed.
  connect(unplugged_, &QCheckBox::toggled, this,
          [this](bool on) { emit unpluggedChanged(index_, on); });

  // The blank state decides which sections exist: a kind with no channels gets no widget.
  // ShowState skips each section pointer that is null.
  const PanelBoardState blank = PanelBlankState(caps);
  if (!blank.leds.empty()) {
    layout->addWidget(
        Title(QStringLiteral("LEDs %1").arg(Range(caps.nLEDFirst, caps.nLEDLast)), this));
    leds_ = new LampGrid(QColor(255, 70, 40), this);
    layout->addWidget(leds_);
  }
  if (!blank.digits.empty()) {
    layout->addWidget(Title(
        QStringLiteral("Digits %1").arg(Range(caps.n7SegmentFirst, caps.n7SegmentLast)), this));
    digits_ = new SegmentDisplay(this);
    layout->addWidget(digits_);
  }
  if (!blank.datalines.empty()) {
    layout->addWidget(Title(
        QStringLiteral("Data lines %1").arg(Range(caps.nDatalineFirst, caps.nDatalineLast)), this));
    datalines_ = new LampGrid(QColor(60, 220, 90), this);
    layout->addWidget(datalines_);
  }
  if (!blank.switches.empty()) {
    layout->addWidget(Title(QStringLiteral("Switches %1 (held down = pressed)")
                                .arg(Range(caps.nSwitchFirst, caps.nSwitchLast)),
                            this));
    switches_ = new SwitchPad(this);
    layout->addWidget(switches_);
    connect(switches_, &SwitchPad::switchChanged, this,
            [this](std::int32_t number, std::int32_t direction) {
              emit switchChanged(index_, number, direction);
            });
  }
  // The slider depends only on the feature bit, not on any channel count.
  if ((caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0) {
    layout->addWidget(Title(QStringLiteral("Analog input"), this));
    auto* row = new QHBoxLayout;
    analog_ = new QSlider(Qt::Horizontal, this);
    analog_->setRange(0, CORVALA_SIM_ANALOG_MAX);
    analogValue_ = new QLabel(QStringLiteral("0"), this);
    analogValue_->setMinimumWidth(40);
    row->addWidget(analog_);
    row->addWidget(analogValue_);
    layout->addLayout(row);
    // The number next to the slider follows it while dragging, and each move is emitted with the
    // board's index.
    connect(analog_, &QSlider::valueChanged, this, [this](int value) {
      analogValue_->setNum(value);
      emit analogChanged(index_, value);
    });
  }
  // Fills every widget at once, so a new card shows consistent values before any state arrives.
  ShowState(blank);
}

void BoardCard::ShowState(const PanelBoardState& state) {
  const BOARDCAPS& caps = info_.caps;
  // A pulled cable outranks the bound flag; otherwise the label shows bound or not bound.
  status_->setText(state.unplugged ? QStringLiteral("<span style='color:#b00'>cable pulled</span>")
                   : state.bound   ? QStringLiteral("bound")
                                   : QStringLiteral("<span style='color:#777'>not bound</span>"));
  {
    // Blocks toggled, so showing the state is not re-emitted as a user's unpluggedChanged.
    const QSignalBlocker block(unplugged_);
    unplugged_->setChecked(state.unplugged);
  }
  // Each grid gets its kind's first channel number, so channels are shown numbered as on the
  // board.
  if (leds_ != nullptr) leds_->SetLamps(caps.nLEDFirst, state.leds);
  if (digits_ != nullptr) digits_->SetDigits(caps.n7SegmentFirst, state.digits, state.brightness);
  if (datalines_ != nullptr) datalines_->SetLamps(caps.nDatalineFirst, state.datalines);
  if (switches_ != nullptr) switches_->SetSwitches(caps.nSwitchFirst, state.switches);
  // Incoming state is ignored while the user holds the slider, so the handle is not pulled away.
  // The blocker stops valueChanged, so the label is set here by hand.
  if (analog_ != nullptr && !analog_->isSliderDown()) {
    const QSignalBlocker block(analog_);
    analog_->setValue(state.analog);
    analogValue_->setNum(state.analog);
  }
}
