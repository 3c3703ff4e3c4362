// The window over the recording fake: the board list as shown, the LED test's real ticks
// ending with the window, and the real modal boxes.
#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "UiTimer.h"
#include "WindowOnFake.h"

namespace {

std::vector<std::string> ItemTexts(const QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

TEST_F(WindowOnFake, BoardListShowsEachLineInTheLocalCodePage) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 128, 16)},
                  {"\xC3\x84X9", 9, MakeCaps(0, 32, 0)},  // 8-bit identifier, local code page
                  {"0F0F0F", 11, MakeCaps(32, 16, 4)}};
  TForm1& form = Open();
  EXPECT_EQ(ItemTexts(form.Control<QListWidget>("ListBox1")),
            (std::vector<std::string>{"00A1B2 64 LEDs/128 switches/16 7Seg",
                                      "\xC3\x84X9 0 LEDs/32 switches/0 7Seg",
                                      "0F0F0F 32 LEDs/16 switches/4 7Seg"}));
  // Nothing selected yet, nothing shown.
  EXPECT_EQ(form.SelectedIndex(), -1);
  EXPECT_TRUE(form.Control<QPlainTextEdit>("memo2")->toPlainText().isEmpty());
  EXPECT_TRUE(form.Control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
}

TEST_F(WindowOnFake, CloseWhileTheLedTestRunsStopsItsTicks) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(4, 0, 0)}};
  TForm1& form = Open();
  ClickRow(0);
  form.Control<QLineEdit>("Edit6")->setText(QStringLiteral("1"));
  QTest::mouseClick(form.Control<QPushButton>("Button10"), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !fake_.CallsStartingWith("LED_Set").empty(); }));
  form.close();
  const std::vector<std::string> calls = fake_.Calls();
  ASSERT_EQ(calls.back(), "CloseControllers");
  QTest::qWait(30);
  EXPECT_EQ(fake_.Calls().size(), calls.size());
  EXPECT_FALSE(form.Timer3->Enabled());
}

// The real boxes: the test finds the modal box, reads it and presses its OK button.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool seen = false;
};

std::shared_ptr<SeenBox> PressOkOnNextBox() {
  auto seen = std::make_shared<SeenBox>();
  auto* poll = new QTimer(&QtTestApp());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    seen->seen = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    poll->stop();
    poll->deleteLater();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  poll->start(10);
  return seen;
}

class WindowRealBoxes : public WindowOnFake {
 protected:
  // The window with the program's own modal boxes.
  TForm1& OpenWithRealBoxes() {
    TForm1Options options;
    options.errorBox = [this](const std::string& t) {
      TForm1::ShowErrorBox(form_.get(), QString::fromLocal8Bit(t));
    };
    options.errorReport = [this](const std::string& t) {
      TForm1::ShowDefaultErrorReport(form_.get(), QString::fromLocal8Bit(t));
    };
    return Open(std::move(options));
  }
};

TEST_F(WindowRealBoxes, LoadingErrorIsAModalBoxWithOk) {
  fake_.openResult = 42;
  std::shared_ptr<SeenBox> box = PressOkOnNextBox();
  TForm1& form = OpenWithRealBoxes();
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->text, QStringLiteral("Error cannot connect to Nemvik cards: 42"));
  EXPECT_EQ(box->title, QGuiApplication::applicationDisplayName());
  EXPECT_EQ(form.Control<QListWidget>("ListBox1")->count(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WindowRealBoxes, DefaultErrorReportHasAnErrorIconAndAFinalStop) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(8, 0, 0)}};
  TForm1& form = OpenWithRealBoxes();
  ClickRow(0);
  fake_.ClearCalls();
  form.Control<QLineEdit>("Edit3")->setText(QStringLiteral(" $"));
  std::shared_ptr<SeenBox> box = PressOkOnNextBox();
  QTest::mouseClick(form.Control<QPushButton>("Button3"), Qt::LeftButton);
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->text, QStringLiteral("' $' is not a valid integer value."));
  EXPECT_EQ(box->icon, QMessageBox::Critical);
  EXPECT_EQ(box->title, QGuiApplication::applicationDisplayName());
  EXPECT_TRUE(fake_.Calls().empty());
  // A message that already ends in a stop gets no second one.
  box = PressOkOnNextBox();
  TForm1::ShowDefaultErrorReport(&form, QStringLiteral("Done."));
  EXPECT_EQ(box->text, QStringLiteral("Done."));
}

}  // namespace
