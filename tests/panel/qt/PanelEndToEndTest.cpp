// End to end: the console window on the simulated library, and the panel window attached to
// that library's endpoint over its socket, in one process and one event loop.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "BoardRegistry.h"
#include "CardParts.h"
#include "CardView.h"
#include "CheckOutWindow.h"
#include "EndpointFixture.h"
#include "LogMemo.h"
#include "PanelCard.h"
#include "PanelTestApp.h"
#include "PanelWindow.h"
#include "Unit1.h"
#include "support/SupportCaps.h"

namespace {

QApplication& App() {
  return PanelTestApp();
}

// Polls `done`, pumping events in slices of up to 10 ms with 5 ms waits between, until it is true
// or timeoutMs has passed. The check runs first, so a condition that already holds returns at
// once.
bool Until(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

class PanelEndToEnd : public EndpointTest {
 protected:
  // The application must exist before the endpoint fixture's own setup runs.
  void SetUp() override {
    App();
    EndpointTest::SetUp();
  }
  // The panel, a client of the console's endpoint, is destroyed before the console. The registry
  // is then released before the base teardown.
  void TearDown() override {
    panel_.reset();
    form_.reset();
    ReleaseRegistry();
    EndpointTest::TearDown();
  }

  // Error boxes and reports are collected into boxes_ and reports_ instead of being shown, so
  // tests can assert on them. FormCreate runs after construction, as the form's own start-up.
  TForm1& OpenConsole() {
    TForm1Options options;
    options.errorBox = [this](const std::string& text) {
      boxes_.push_back(QString::fromLocal8Bit(text));
    };
    options.errorReport = [this](const std::string& text) {
      reports_.push_back(QString::fromLocal8Bit(text));
    };
    form_ = std::make_unique<TForm1>(std::move(options));
    form_->FormCreate();
    form_->show();
    return *form_;
  }

  PanelWindow& OpenPanel() {
    panel_ = std::make_unique<PanelWindow>(OwnEndpoint());
    panel_->show();
    return *panel_;
  }

  // Clicks the row's centre in the list's viewport, as a user would, then requires that row to be
  // the selection. A failed ASSERT returns only from this helper.
  void SelectBoard(int row) {
    QListWidget* list = form_->Control<QListWidget>("ListBox1");
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    ASSERT_EQ(form_->SelectedIndex(), row);
  }

  // Select-all then Delete clears what the edit held, so the typed text replaces it rather than
  // appending.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  // DrainLogNow first moves pending log lines into the memo. The match is on a whole line.
  bool LogHas(const QString& line) const {
    form_->DrainLogNow();
    return form_->Control<LogMemo>("Memo1")->toPlainText().split('\n').contains(line);
  }

  // Lit means the centre pixel of the lamp's rectangle is exactly LitColor in a fresh render.
  static bool LampLit(LampGrid* lamps, int index) {
    QImage image(lamps->size(), QImage::Format_RGB32);
    lamps->render(&image);
    return image.pixelColor(lamps->LampRect(index).center()) == lamps->LitColor();
  }

  std::unique_ptr<TForm1> form_;
  std::unique_ptr<PanelWindow> panel_;
  std::vector<QString> boxes_;
  std::vector<QString> reports_;
};

TEST_F(PanelEndToEnd, OnInTheConsoleLightsTheLampInThePanel) {
  OpenConsole();
  ASSERT_TRUE(boxes_.empty());
  PanelWindow& panel = OpenPanel();
  // The console's rack has four boards; the panel counts as ready only once attached with all four
  // cards.
  ASSERT_TRUE(Until([&] { return panel.Attached() && panel.Cards().size() == 4; }));
  CardView* card = panel.Cards()[0];
  ASSERT_EQ(card->Info().identifier, "00A1B2");
  EXPECT_FALSE(LampLit(card->Leds(), 12));

  SelectBoard(0);
  Type(form_->Control<QLineEdit>("Edit3"), QStringLiteral("12"));
  QTest::mouseClick(form_->Control<QPushButton>("Button2"), Qt::LeftButton);  // "ON"
  EXPECT_TRUE(Until([&] { return LampLit(card->Leds(), 12); }));
  EXPECT_FALSE(LampLit(card->Leds(), 11));
  EXPECT_TRUE(panel.StatusText().startsWith(QStringLiteral("Attached to the console (pid ")));
}

// Every top-level window, the console's form, a check-out and the panel, is a window to a
// screen reader (a frame over AT-SPI), not a filler; a box stays a dialog.
TEST_F(PanelEndToEnd, EveryTopLevelWindowHasAWindowsRole) {
  OpenConsole();
  PanelWindow& panel = OpenPanel();
  CheckOutWindow* checkOut = form_->OpenCheckOut(0);
  ASSERT_NE(checkOut, nullptr);
  // A top-level console form, a check-out window and the panel must each report the Window role.
  for (QWidget* window : std::initializer_list<QWidget*>{form_.get(), checkOut, &panel}) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Window) << window->metaObject()->className();
  }
  QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("x"));
  QAccessibleInterface* boxFace = QAccessible::queryAccessibleInterface(&box);
  ASSERT_NE(boxFace, nullptr);
  // A message box is expected to keep a role other than Window.
  EXPECT_NE(boxFace->role(), QAccessible::Window);
}

TEST_F(PanelEndToEnd, ASwitchPressedInThePanelAppearsInTheEventLog) {
  OpenConsole();
  PanelWindow& panel = OpenPanel();
  ASSERT_TRUE(Until([&] { return panel.Attached() && panel.Cards().size() == 4; }));
  SwitchPad* pad = panel.Cards()[0]->Switches();
  // Cells are indexed from the pad's first switch number. If that first number were 10, switch 17
  // would be cell 7.
  const QPoint switch17 = pad->CellRect(17 - pad->NumberOf(0)).center();
  QTest::mousePress(pad, Qt::LeftButton, {}, switch17);
  // The log writes a switch event as identifier, "SW:" number and "Dir:" 1 for pressed, 0 for
  // released.
  EXPECT_TRUE(Until([&] { return LogHas(QStringLiteral("00A1B2  SW:17  Dir:1")); }));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, switch17);
  EXPECT_TRUE(Until([&] { return LogHas(QStringLiteral("00A1B2  SW:17  Dir:0")); }));
}

TEST_F(PanelEndToEnd, AnUnpluggedBoardReadsWithACodeAndItsSwitchesSendNothing) {
  OpenConsole();
  PanelWindow& panel = OpenPanel();
  ASSERT_TRUE(Until([&] { return panel.Attached() && panel.Cards().size() == 4; }));
  CardView* card = panel.Cards()[0];
  // The toggle goes to the console over the socket; the wait ends when the rack state comes back
  // unplugged.
  card->Unplugged()->click();
  ASSERT_TRUE(Until([&] { return panel.Client().Rack().states[0].unplugged; }));
  EXPECT_TRUE(card->Unplugged()->isChecked());

  SelectBoard(0);
  QTest::mouseClick(form_->Control<QPushButton>("Button4"), Qt::LeftButton);  // analog read
  form_->DrainLogNow();
  const QStringList lines = form_->Control<LogMemo>("Memo1")->toPlainText().split('\n');
  ASSERT_FALSE(lines.isEmpty());
  // While unplugged, an analog read is logged with the unplugged error code as its last field.
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("00A1B2  Analog Value:")))
      << lines.last().toStdString();
  EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" %1").arg(CORVALA_SIM_ERR_UNPLUGGED)))
      << lines.last().toStdString();

  SwitchPad* pad = card->Switches();
  const QPoint switch5 = pad->CellRect(5).center();
  QTest::mousePress(pad, Qt::LeftButton, {}, switch5);
  QTest::mouseRelease(pad, Qt::LeftButton, {}, switch5);
  // Plugged back, a press goes through: the unplugged one would have been logged before it.
  card->Unplugged()->click();
  ASSERT_TRUE(Until([&] { return !panel.Client().Rack().states[0].unplugged; }));
  QTest::mousePress(pad, Qt::LeftButton, {}, pad->CellRect(6).center());
  EXPECT_TRUE(Until([&] { return LogHas(QStringLiteral("00A1B2  SW:6  Dir:1")); }));
  // The press on cell 5 was made while unplugged and must never be logged. Had it gone through, it
  // would already stand before the SW:6 line.
  EXPECT_FALSE(LogHas(QStringLiteral("00A1B2  SW:5  Dir:1")));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, pad->CellRect(6).center());
}

TEST_F(PanelEndToEnd, TheBoardListJumpsToTheChosenCard) {
  OpenConsole();
  PanelWindow& panel = OpenPanel();
  panel.resize(600, 300);
  ASSERT_TRUE(Until([&] { return panel.Attached() && panel.Cards().size() == 4; }));
  QComboBox* list = panel.BoardList();
  ASSERT_EQ(list->count(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(list->itemText(i).toStdString(),
              PanelBoardListEntry(panel.Client().Rack().boards[static_cast<std::size_t>(i)]));
  auto* scroll = panel.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
  // The cards laid out: the area scrolls.
  ASSERT_TRUE(Until([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
  list->setFocus();
  // Three Down keys move the board list from the first entry, 0, to the last, 3.
  for (int i = 0; i < 3; ++i) QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->currentIndex(), 3);
  QApplication::processEvents();
  // The last card's top at the top of the view, or the view scrolled as far as it goes.
  QScrollBar* bar = scroll->verticalScrollBar();
  EXPECT_GT(bar->value(), 0);
  const int margin = panel.Cards()[0]->y();  // the area's margin above the first card
  // The expected scroll is the last card's y less the top margin, capped at the bar's maximum. For
  // example, a card at y 900, a margin of 6 and a maximum of 700 give 700.
  EXPECT_EQ(bar->value(), std::min(panel.Cards()[3]->y() - margin, bar->maximum()));
  // Home picks the first board, which scrolls back to the top.
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(PanelEndToEnd, ThePanelWaitsForAConsoleAndAttachesWhenOneStarts) {
  PanelWindow& panel = OpenPanel();
  EXPECT_FALSE(panel.Attached());
  EXPECT_TRUE(panel.StatusText().startsWith(QStringLiteral("Not attached")));
  EXPECT_TRUE(panel.Cards().empty());
  OpenConsole();
  ASSERT_TRUE(Until([&] { return panel.Attached() && panel.Cards().size() == 4; }));
  // Closing the console's form must end the attachment and return the status to "Not attached".
  form_->FormClose();
  EXPECT_TRUE(Until([&] { return !panel.Attached(); }));
  EXPECT_TRUE(panel.StatusText().startsWith(QStringLiteral("Not attached")));
}

TEST_F(PanelEndToEnd, ABadRackFileGivesTheConnectErrorWithItsCode) {
  const std::string path = runtimeDir_ + "/bad-rack.json";
  // A count of -4 is outside the allowed 0..65536. The environment variable is set before the
  // console opens, so the simulated library reads this file.
  std::ofstream(path) << "{\"boards\": [{\"identifier\": \"00A1B2\", \"leds\": {\"count\": -4}}]}";
  setenv("CORVALA_SIM_RACK", path.c_str(), 1);
  ::testing::internal::CaptureStderr();
  OpenConsole();
  // The parse error is printed to stderr as path:line:column followed by the offending field.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], QStringLiteral("Error cannot connect to Nemvik cards: 10"));
  EXPECT_NE(said.find(path + ":1:56: boards[0].leds.count must be from 0 to 65536"),
            std::string::npos)
      << said;
  // After the failed connect, no board is listed.
  EXPECT_EQ(form_->Control<QListWidget>("ListBox1")->count(), 0);
}

TEST_F(PanelEndToEnd, ABoardNameBeyondAsciiShowsAsOneTextInEveryWindowAndTheReport) {
  // "B\u00E9ton-\u00FC\u20AC" as the library delivers it, in Windows-1252.
  constexpr char kIdentifier[] = "B\xE9ton-\xFC\x80";
  const QString shown = QString::fromUtf16(u"B\u00E9ton-\u00FC\u20AC");
  // One board with the Windows-1252 bytes as its identifier replaces the rack; DefineRack must
  // return 0.
  CorvalaSimBoard board{};
  board.identifier = kIdentifier;
  board.handle = 0x51;
  board.caps = MakeCaps(8, 8, 2);
  ASSERT_EQ(CorvalaSim_DefineRack(&board, 1), 0);
  OpenConsole();
  ASSERT_TRUE(boxes_.empty());
  ASSERT_EQ(Registry().BoardIds.at(0), kIdentifier);  // the bytes, as the library gave them

  auto* list = form_->Control<QListWidget>("ListBox1");
  ASSERT_EQ(list->count(), 1);
  // The same decoded text must appear at the start of the console's list entry, in the check-out
  // title, in the saved report's title, and in the panel's card name, header and board list.
  EXPECT_TRUE(list->item(0)->text().startsWith(shown)) << list->item(0)->text().toStdString();

  CheckOutWindow* checkOut = form_->OpenCheckOut(0);
  ASSERT_NE(checkOut, nullptr);
  EXPECT_EQ(checkOut->windowTitle().toStdString(), "Check-out: " + shown.toStdString());
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath(QStringLiteral("report.html")).toStdString();
  ASSERT_TRUE(checkOut->Core().SaveReportTo(path));
  std::ifstream file(path, std::ios::binary);
  const std::string html{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_NE(html.find("<title>Board check-out of " + shown.toStdString() + "</title>"),
            std::string::npos)
      << html.substr(0, 200);

  PanelWindow& panel = OpenPanel();
  ASSERT_TRUE(Until([&] { return panel.Attached() && panel.Cards().size() == 1; }));
  CardView* card = panel.Cards()[0];
  ASSERT_EQ(card->Info().identifier, kIdentifier);
  EXPECT_EQ(card->objectName().toStdString(), shown.toStdString());
  // The card's header label is expected to begin with the name in bold.
  const QString header = QStringLiteral("<b>") + shown + QStringLiteral("</b>");
  const QList<QLabel*> labels = card->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&header](const QLabel* label) {
    return label->text().startsWith(header);
  })) << "no label of the card starts with the board's name";
  ASSERT_EQ(panel.BoardList()->count(), 1);
  EXPECT_TRUE(panel.BoardList()->itemText(0).startsWith(shown))
      << panel.BoardList()->itemText(0).toStdString();
}

}  // namespace
