#include "CardView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "CardParts.h"
#include "LibraryText.h"
#include "PanelCard.h"

namespace {

QString ShownText(const std::string& text) {
  return QString::fromStdString(LibraryTextUtf8(text));
}

QLabel* Title(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 0.9);
  label->setFont(font);
  return label;
}

}  // namespace

CardView::CardView(std::uint32_t index, const PanelBoardInfo& info, QWidget* parent)
    : QFrame(parent), index_(index), info_(info) {
  setFrameShape(QFrame::StyledPanel);
  setObjectName(ShownText(info.identifier));
  const PanelCardLayout card = LayOutPanelCard(info);
  auto* layout = new QVBoxLayout(this);

  auto* header = new QHBoxLayout;
  // The details' double spaces kept: rich text would fold them into one.
  auto* name = new QLabel(QStringLiteral("<b>%1</b>&nbsp;&nbsp; %2")
                              .arg(ShownText(card.identifier).toHtmlEscaped(),
                                   ShownText(PanelCardDetails(card))
                                       .toHtmlEscaped()
                                       .replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"))),
                          this);
  header->addWidget(name);
  status_ = new QLabel(this);
  header->addWidget(status_);
  header->addStretch();
  unplugged_ = new QCheckBox(ShownText(kPanelUnpluggedText), this);
  header->addWidget(unplugged_);
  layout->addLayout(header);
  connect(unplugged_, &QCheckBox::toggled, this,
          [this](bool on) { emit unpluggedChanged(index_, on); });

  for (const PanelCardSection& section : card.sections) {
    layout->addWidget(Title(ShownText(section.title), this));
    switch (section.kind) {
      case PanelCardKind::Leds:
        leds_ = new LampGrid(PanelCardKind::Leds, this);
        layout->addWidget(leds_);
        break;
      case PanelCardKind::Digits:
        digits_ = new SegmentDisplay(this);
        layout->addWidget(digits_);
        break;
      case PanelCardKind::Datalines:
        datalines_ = new LampGrid(PanelCardKind::Datalines, this);
        layout->addWidget(datalines_);
        break;
      case PanelCardKind::Switches:
        switches_ = new SwitchPad(this);
        layout->addWidget(switches_);
        connect(switches_, &SwitchPad::switchChanged, this,
                [this](std::int32_t number, std::int32_t direction) {
                  emit switchChanged(index_, number, direction);
                });
        break;
    }
  }
  if (card.analog) {
    layout->addWidget(Title(ShownText(kPanelAnalogTitle), this));
    auto* row = new QHBoxLayout;
    analog_ = new QSlider(Qt::Horizontal, this);
    analog_->setRange(0, CORVALA_SIM_ANALOG_MAX);
    analogValue_ = new QLabel(QStringLiteral("0"), this);
    analogValue_->setMinimumWidth(40);
    row->addWidget(analog_);
    row->addWidget(analogValue_);
    layout->addLayout(row);
    connect(analog_, &QSlider::valueChanged, this, [this](int value) {
      analogValue_->setNum(value);
      emit analogChanged(index_, value);
    });
  }
  ShowState(PanelBlankState(info.caps));
}

void CardView::ShowState(const PanelBoardState& state) {
  const BOARDCAPS& caps = info_.caps;
  const PanelBoardCondition condition = ConditionOf(state);
  const QString word = ShownText(ConditionText(condition));
  const std::optional<PanelColor> colour = PanelConditionColor(condition);
  status_->setText(colour ? QStringLiteral("<span style='color:%1'>%2</span>")
                                .arg(QtColor(*colour).name(QColor::HexRgb), word)
                          : word);
  {
    const QSignalBlocker block(unplugged_);
    unplugged_->setChecked(state.unplugged);
  }
  if (leds_ != nullptr) leds_->SetLamps(caps.nLEDFirst, state.leds);
  if (digits_ != nullptr) digits_->SetDigits(caps.n7SegmentFirst, state.digits, state.brightness);
  if (datalines_ != nullptr) datalines_->SetLamps(caps.nDatalineFirst, state.datalines);
  if (switches_ != nullptr) switches_->SetSwitches(caps.nSwitchFirst, state.switches);
  if (analog_ != nullptr && !analog_->isSliderDown()) {
    const QSignalBlocker block(analog_);
    analog_->setValue(state.analog);
    analogValue_->setNum(state.analog);
  }
}
