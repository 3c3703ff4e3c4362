// The panel window driver for the Qt window: QTest's mouse buttons and key strokes on the
// window's widgets, its cards rendered into an image to read their pixels back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "CardParts.h"
#include "CardView.h"
#include "ControlParts.h"
#include "PanelTestApp.h"
#include "PanelWindow.h"
#include "PanelWindowDriver.h"

namespace panel_window_test {
namespace {

// PanelRect takes left, top, width and height, in that order.
PanelRect FromQt(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// Any key outside the listed cases maps to Qt::Key_unknown.
Qt::Key QtKey(PanelKey key) {
  switch (key) {
    case PanelKey::kLeft:
      return Qt::Key_Left;
    case PanelKey::kRight:
      return Qt::Key_Right;
    case PanelKey::kUp:
      return Qt::Key_Up;
    case PanelKey::kPageUp:
      return Qt::Key_PageUp;
    case PanelKey::kDown:
      return Qt::Key_Down;
    case PanelKey::kSpace:
      return Qt::Key_Space;
    case PanelKey::kEnd:
      return Qt::Key_End;
    case PanelKey::kHome:
      return Qt::Key_Home;
  }
  return Qt::Key_unknown;
}

// Every query reaches the widgets through window_, so Open or OpenAt must run before any other
// method. Close or destruction drops the window.
class QtPanelDriver : public PanelWindowDriver {
 public:
  // Makes the shared QApplication before any widget exists.
  QtPanelDriver() { PanelTestApp(); }
  ~QtPanelDriver() override { Close(); }

  void Open(const std::string& endpoint) override {
    window_ = std::make_unique<PanelWindow>(endpoint);
    Show();
  }
  // Moving before Show makes the window first appear at left, top.
  void OpenAt(const std::string& endpoint, int left, int top) override {
    window_ = std::make_unique<PanelWindow>(endpoint);
    window_->move(left, top);
    Show();
  }
  PanelRect Frame() override { return FromQt(window_->frameGeometry()); }
  std::vector<PanelRect> Screens() override {
    std::vector<PanelRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
      screens.push_back(FromQt(screen->availableGeometry()));
    return screens;
  }
  void Show() {
    window_->show();
    window_->activateWindow();
    // A failed ASSERT_TRUE here returns only from Show, not from the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // Keys go to the focused widget, which only an active window has.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void Close() override {
    // Destroys the window, then handles the events still queued before the next window is opened.
    window_.reset();
    QApplication::processEvents();
  }
  const PanelSession& Session() override { return window_->Session(); }

  // On timeout, done() is asked once more, so a condition met during the last turn still counts.
  // Each turn handles events for up to 10 ms and then waits 5 ms.
  bool RunUntil(const std::function<bool()>& done, int timeoutMs) override {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > timeoutMs) return done();
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QTest::qWait(5);
    }
    return true;
  }
  void RunFor(int ms) override { QTest::qWait(ms); }
  // Handles events so the new size is laid out before geometry is read.
  void Resize(int width, int height) override {
    window_->resize(width, height);
    QApplication::processEvents();
  }

  std::string StatusText() override { return window_->StatusText().toStdString(); }
  std::size_t CardCount() override { return window_->Cards().size(); }
  bool BoardListEnabled() override { return window_->BoardList()->isEnabled(); }
  // One line per board-list item, in list order.
  std::vector<std::string> BoardListLines() override {
    std::vector<std::string> lines;
    for (int i = 0; i < window_->BoardList()->count(); ++i)
      lines.push_back(window_->BoardList()->itemText(i).toStdString());
    return lines;
  }
  int BoardListChoice() override { return window_->BoardList()->currentIndex(); }

  // Returns an empty PanelRect when the card has no such part or the index is past its cell count.
  PanelRect ChannelRect(std::size_t board, PanelCardKind kind, std::size_t index,
                        int segment) override {
    // Cards just made are shown and laid out on a later turn of the loop; a place read before
    // that is of a grid not yet at its size.
    if (QWidget* part = PartOf(board, kind))
      (void)RunUntil([part] { return part->isVisible(); }, 5000);
    // Flushes pending layout requests so the rect below is of the grid at its current size.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const CardView* card = Card(board);
    const int i = static_cast<int>(index);
    switch (kind) {
      case PanelCardKind::Leds:
      case PanelCardKind::Datalines: {
        LampGrid* lamps = kind == PanelCardKind::Leds ? card->Leds() : card->Datalines();
        return lamps != nullptr && i < lamps->CellCount() ? FromQt(lamps->LampRect(i))
                                                          : PanelRect{};
      }
      case PanelCardKind::Digits:
        return card->Digits() != nullptr && i < card->Digits()->CellCount()
                   ? FromQt(card->Digits()->SegmentRect(i, segment))
                   : PanelRect{};
      case PanelCardKind::Switches:
        return card->Switches() != nullptr && i < card->Switches()->CellCount()
                   ? FromQt(card->Switches()->CellRect(i))
                   : PanelRect{};
    }
    // Only reached for a kind outside the enum's cases.
    return {};
  }
  // ChannelRect is called only for its waiting and layout flush; its result is dropped.
  PanelRect GlyphRect(std::size_t board, std::size_t index) override {
    (void)ChannelRect(board, PanelCardKind::Digits, index, 0);  // laid out
    const SegmentDisplay* digits = Card(board)->Digits();
    const int i = static_cast<int>(index);
    return digits != nullptr && i < digits->CellCount() ? FromQt(digits->GlyphRect(i))
                                                        : PanelRect{};
  }
  // Renders the part into an image of its own size instead of grabbing the screen, so covered
  // windows still read. Pixels run row by row, left to right: a 2×3 area at (5,5) gives six
  // colours, starting (5,5), (6,5).
  PanelPixels Grab(std::size_t board, PanelCardKind kind, const PanelRect& area) override {
    QWidget* part = PartOf(board, kind);
    QImage image(part->size(), QImage::Format_RGB32);
    part->render(&image);
    // Clips the request to the image. A partly outside area keeps only its inside, and the
    // returned rect is that clipped one.
    const QRect cut = QRect(area.left, area.top, area.width, area.height) & image.rect();
    PanelPixels pixels{FromQt(cut), {}};
    for (int y = cut.top(); y <= cut.bottom(); ++y)
      for (int x = cut.left(); x <= cut.right(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        pixels.colours.push_back({pixel.red(), pixel.green(), pixel.blue()});
      }
    return pixels;
  }
  // Samples the centre pixel of the channel's rect. For example, left 10 and width 7 give x = 10 +
  // 3 = 13.
  PanelColor ColourAt(std::size_t board, PanelCardKind kind, std::size_t index,
                      int segment) override {
    QWidget* part = PartOf(board, kind);
    const PanelRect place = ChannelRect(board, kind, index, segment);
    QImage image(part->size(), QImage::Format_RGB32);
    part->render(&image);
    const QColor pixel =
        image.pixelColor(place.left + place.width / 2, place.top + place.height / 2);
    return {pixel.red(), pixel.green(), pixel.blue()};
  }

  // Presses without releasing, so the switch stays held until MouseUp.
  void MouseDown(std::size_t board, std::size_t index) override {
    SwitchPad* pad = Card(board)->Switches();
    QTest::mousePress(pad, Qt::LeftButton, {}, pad->CellRect(static_cast<int>(index)).center());
  }
  void MouseUp(std::size_t board, std::size_t index) override {
    SwitchPad* pad = Card(board)->Switches();
    QTest::mouseRelease(pad, Qt::LeftButton, {}, pad->CellRect(static_cast<int>(index)).center());
  }
  // Clicks 2 px right of cell 0's right edge and 2 px below its top, just beside the switch.
  void ClickBesideSwitch(std::size_t board) override {
    SwitchPad* pad = Card(board)->Switches();
    const QPoint gap(pad->CellRect(0).right() + 2, pad->CellRect(0).top() + 2);
    QTest::mousePress(pad, Qt::LeftButton, {}, gap);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, gap);
  }
  // Clicks the top-left corner of the widget holding the cards.
  void ClickOffTheButtons() override {
    QWidget* area = Card(0)->parentWidget();
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(1, 1));
  }
  void ClickUnplugged(std::size_t board) override {
    QTest::mouseClick(Card(board)->Unplugged(), Qt::LeftButton);
  }
  bool UnpluggedChecked(std::size_t board) override {
    return Card(board)->Unplugged()->isChecked();
  }
  bool HasAnalog(std::size_t board) override { return Card(board)->Analog() != nullptr; }
  int AnalogPosition(std::size_t board) override { return Card(board)->Analog()->value(); }

  // The widget is kept in focused_ as the key target for when the application reports no focus
  // widget.
  void Focus(PanelControl control, std::size_t board) override {
    focused_ = ControlOf(control, board);
    focused_->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
  bool HasFocus(PanelControl control, std::size_t board) override {
    return ControlOf(control, board)->hasFocus();
  }
  // A first press goes through QTest. A repeat is sent as a KeyPress with autorepeat set, which
  // QTest::keyPress does not set.
  void KeyDown(PanelKey key, bool repeat) override {
    QWidget* target = Target();
    if (!repeat) return QTest::keyPress(target, QtKey(key));
    QKeyEvent held(QEvent::KeyPress, QtKey(key), Qt::NoModifier, QString(), true);
    QApplication::sendEvent(target, &held);
  }
  void KeyUp(PanelKey key) override { QTest::keyRelease(Target(), QtKey(key)); }
  // Returns the first card whose switch pad has focus, with that pad's focused index, or {-1, -1}
  // when none has.
  std::pair<int, int> FocusedSwitch() override {
    for (std::size_t b = 0; b < CardCount(); ++b) {
      SwitchPad* pad = Card(b)->Switches();
      if (pad != nullptr && pad->hasFocus()) return {static_cast<int>(b), pad->FocusedIndex()};
    }
    return {-1, -1};
  }

  // at() throws std::out_of_range for a control index past the card's rows.
  std::string ControlValue(std::size_t board, std::size_t control) override {
    return Card(board)->Controls().at(control).value->text().toStdString();
  }
  // The wheel event lands at the centre of the face's drawn rect, in the face's own coordinates.
  // delta is in eighths of a degree, 120 per notch.
  void WheelOnControl(std::size_t board, std::size_t control, int delta) override {
    ControlFace* face = Face(board, control);
    const QPointF at = QtRect(face->Face()).center();
    QWheelEvent wheel(at, face->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(face, &wheel);
  }
  void ClickControlPosition(std::size_t board, std::size_t control, int position) override {
    ControlFace* face = Face(board, control);
    QTest::mouseClick(face, Qt::LeftButton, {}, face->PositionPoint(position));
  }
  void FocusControl(std::size_t board, std::size_t control) override {
    focused_ = Face(board, control);
    focused_->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
  bool ControlHasFocus(std::size_t board, std::size_t control) override {
    return Face(board, control)->hasFocus();
  }
  // Selecting all first makes the typed rate replace the field's text. The click then picks the
  // right spin button for clockwise and the left one otherwise.
  void Spin(std::size_t board, std::size_t control, int rate, bool clockwise) override {
    const CardView::ControlRow& row = Card(board)->Controls().at(control);
    row.rate->selectAll();
    QTest::keyClicks(row.rate, QString::number(rate));
    QTest::mouseClick(clockwise ? row.spinRight : row.spinLeft, Qt::LeftButton);
  }

  int ScrollPosition() override { return Scroll()->verticalScrollBar()->value(); }
  int ViewHeight() override { return Scroll()->viewport()->height(); }
  int MostScroll() override { return Scroll()->verticalScrollBar()->maximum(); }
  // The card's top in viewport coordinates; it is negative for a card scrolled above the view.
  int CardTop(std::size_t board) override {
    return Card(board)->mapTo(Scroll()->viewport(), QPoint(0, 0)).y();
  }

 private:
  // at() throws std::out_of_range for a board past the window's cards.
  CardView* Card(std::size_t board) const { return window_->Cards().at(board); }
  ControlFace* Face(std::size_t board, std::size_t control) const {
    return Card(board)->Controls().at(control).face;
  }
  // Uses the first QScrollArea found among the window's children.
  QScrollArea* Scroll() const { return window_->findChild<QScrollArea*>(); }
  QWidget* PartOf(std::size_t board, PanelCardKind kind) const {
    switch (kind) {
      case PanelCardKind::Leds:
        return Card(board)->Leds();
      case PanelCardKind::Datalines:
        return Card(board)->Datalines();
      case PanelCardKind::Digits:
        return Card(board)->Digits();
      case PanelCardKind::Switches:
        return Card(board)->Switches();
    }
    return nullptr;
  }
  QWidget* ControlOf(PanelControl control, std::size_t board) const {
    switch (control) {
      case PanelControl::kBoardList:
        return window_->BoardList();
      case PanelControl::kSwitches:
        return Card(board)->Switches();
      case PanelControl::kUnplugged:
        return Card(board)->Unplugged();
      case PanelControl::kAnalog:
        return Card(board)->Analog();
    }
    return nullptr;
  }
  // Keys go where the keyboard is, as the operator's would.
  QWidget* Target() const {
    // Falls back to focused_ when the application has no focus widget, for example while the
    // window is not active.
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : focused_;
  }

  std::unique_ptr<PanelWindow> window_;
  // Not owned; set by Focus and FocusControl and only read by Target.
  QWidget* focused_ = nullptr;
};

}  // namespace

// The panel window suite gets its Qt driver here.
std::unique_ptr<PanelWindowDriver> MakePanelWindowDriver() {
  return std::make_unique<QtPanelDriver>();
}

}  // namespace panel_window_test
