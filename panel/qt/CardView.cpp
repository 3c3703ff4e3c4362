/*
 * Builds one board's card from its PanelBoardInfo and keeps it in step with the board's state. The
 * constructor lays out a header (name and details, a condition label, an unplugged box), one
 * titled painted part per section that LayOutPanelCard returns, an analog slider when the layout
 * asks for one, and a row per control. Signals from these widgets go out again as card signals
 * with the card's board index added. ShowState then pushes each new PanelBoardState into the
 * parts, blocking signals where a widget would otherwise echo the console's value back as a user
 * change.
 */
#include "CardView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "CardParts.h"
#include "ControlParts.h"
#include "LibraryText.h"
#include "PanelCard.h"

namespace {

QString ShownText(const std::string& text) {
  // Library text goes through LibraryTextUtf8 before it becomes a QString.
  return QString::fromStdString(LibraryTextUtf8(text));
}

QLabel* Title(const QString& text, QWidget* parent) {
  // A section title: bold at nine tenths of the label's point size.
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
  // The object name is the board's identifier, which gives each card a findable name.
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
  // The box's toggles go out with this card's board index added.
  connect(unplugged_, &QCheckBox::toggled, this,
          [this](bool on) { emit unpluggedChanged(index_, on); });

  // Each section gets its title and then its painted part; the part's pointer is kept so ShowState
  // can fill it, and a kind the layout leaves out stays null.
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
        // Switch presses are relayed with the board index in front of the switch number and
        // direction.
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
    // The slider spans 0 to CORVALA_SIM_ANALOG_MAX; the label beside it shows the number.
    analog_->setRange(0, CORVALA_SIM_ANALOG_MAX);
    analogValue_ = new QLabel(QStringLiteral("0"), this);
    analogValue_->setMinimumWidth(40);
    row->addWidget(analog_);
    row->addWidget(analogValue_);
    layout->addLayout(row);
    // A user move updates the number label and reports the value with the board index.
    connect(analog_, &QSlider::valueChanged, this, [this](int value) {
      analogValue_->setNum(value);
      emit analogChanged(index_, value);
    });
  }
  AddControls(layout);
  // The blank state gives every part its channel counts and an initial look before the console
  // sends anything.
  ShowState(PanelBlankState(info));
}

void CardView::AddControls(QVBoxLayout* layout) {
  // A board with no controls gets no Controls title or grid.
  if (info_.controls.empty()) return;
  layout->addWidget(Title(QString::fromLatin1(kPanelControlsTitle), this));
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  // One grid row per control: name in column 0, face in column 1, value line and any spin row in
  // column 2.
  for (std::size_t i = 0; i < info_.controls.size(); ++i) {
    const PanelControlInfo& control = info_.controls[i];
    const int row = static_cast<int>(i);
    // The control's index is copied for the lambdas, since the loop variable changes each pass.
    const auto index = static_cast<std::uint32_t>(i);
    ControlRow parts;
    auto* name = new QLabel(QStringLiteral("<b>%1</b><br><small>%2</small>")
                                .arg(ShownText(PanelControlName(control)).toHtmlEscaped(),
                                     ShownText(PanelControlDetails(control)).toHtmlEscaped()),
                            this);
    grid->addWidget(name, row, 0);
    parts.face = new ControlFace(control, this);
    // The buddy ties the name label to the face, so the label's mnemonic focuses the control.
    name->setBuddy(parts.face);
    grid->addWidget(parts.face, row, 1);
    // The value with the spin row under it, so a card stays as narrow as its lamps and
    // switches wrap to.
    auto* valueColumn = new QVBoxLayout;
    parts.value = new QLabel(this);
    parts.value->setMinimumWidth(120);
    valueColumn->addWidget(parts.value);
    grid->addLayout(valueColumn, row, 2);
    connect(parts.face, &ControlFace::asked, this,
            [this, index](const PanelControlAsk& ask) { emit controlAsked(index_, index, ask); });
    if (control.kind == CORVALA_SIM_CONTROL_ENCODER) {
      auto* spin = new QHBoxLayout;
      parts.rate = new QSpinBox(this);
      parts.rate->setRange(static_cast<int>(kPanelSpinMinRate),
                           static_cast<int>(kPanelSpinMaxRate));
      parts.rate->setValue(static_cast<int>(kPanelSpinDefaultRate));
      parts.rate->setSuffix(QString::fromLatin1(kPanelSpinRateSuffix));
      parts.rate->setAccessibleName(
          ShownText(PanelControlName(control) + ": " + kPanelSpinRateName));
      parts.spinLeft = new QPushButton(QString::fromLatin1(kPanelSpinLeft), this);
      parts.spinRight = new QPushButton(QString::fromLatin1(kPanelSpinRight), this);
      // Both buttons get an accessible name built from the control's name and their own text.
      for (QPushButton* button : {parts.spinLeft, parts.spinRight}) {
        button->setAccessibleName(
            ShownText(PanelControlName(control) + ": " + button->text().toStdString()));
        const bool clockwise = button == parts.spinRight;
        QSpinBox* rate = parts.rate;
        // The rate is read at click time, so a click sends whatever the box shows then, turning
        // clockwise for the right button.
        connect(button, &QPushButton::clicked, this, [this, index, rate, clockwise] {
          emit controlAsked(index_, index,
                            PanelSpinAsk(static_cast<std::uint32_t>(rate->value()), clockwise));
        });
        spin->addWidget(button);
      }
      // Inserting at 1 puts the rate box between the two buttons: left, rate, right.
      spin->insertWidget(1, parts.rate);
      spin->addStretch(1);
      valueColumn->addLayout(spin);
    }
    controls_.push_back(parts);
  }
  // The empty fourth column takes spare width, so the three used columns stay compact.
  grid->setColumnStretch(3, 1);
}

void CardView::ShowState(const PanelBoardState& state) {
  const BOARDCAPS& caps = info_.caps;
  const PanelBoardCondition condition = ConditionOf(state);
  const QString word = ShownText(ConditionText(condition));
  const std::optional<PanelColor> colour = PanelConditionColor(condition);
  // The condition word is coloured only when PanelConditionColor gives a colour for it.
  status_->setText(colour ? QStringLiteral("<span style='color:%1'>%2</span>")
                                .arg(QtColor(*colour).name(QColor::HexRgb), word)
                          : word);
  {
    // The blocker keeps setting the box from the state from emitting unpluggedChanged back to the
    // console.
    const QSignalBlocker block(unplugged_);
    unplugged_->setChecked(state.unplugged);
  }
  if (leds_ != nullptr) leds_->SetLamps(caps.nLEDFirst, state.leds);
  if (digits_ != nullptr) digits_->SetDigits(caps.n7SegmentFirst, state.digits, state.brightness);
  if (datalines_ != nullptr) datalines_->SetLamps(caps.nDatalineFirst, state.datalines);
  if (switches_ != nullptr) switches_->SetSwitches(caps.nSwitchFirst, state.switches);
  // Bounded by both sizes, so a state with a different control count never indexes past either
  // list.
  for (std::size_t i = 0; i < controls_.size() && i < state.controls.size(); ++i) {
    controls_[i].face->SetPosition(state.controls[i]);
    controls_[i].value->setText(ShownText(PanelControlValue(info_.controls[i], state.controls[i])));
  }
  // While the user drags the slider, incoming values are skipped so the handle is not pulled from
  // under the mouse; the blocker stops the update from being sent back as a new value.
  if (analog_ != nullptr && !analog_->isSliderDown()) {
    const QSignalBlocker block(analog_);
    analog_->setValue(state.analog);
    analogValue_->setNum(state.analog);
  }
}
