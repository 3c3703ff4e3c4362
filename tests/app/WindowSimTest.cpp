// The window over the simulated device library: the board list of the default rack, the
// close sequence, loading failures and a library that cannot be found.
#include <QPlainTextEdit>
#include <QPushButton>

#include "WindowOnSim.h"

namespace {

// Collects the text of each list line, top to bottom, so the whole list can be compared at once.
std::vector<std::string> ItemTexts(const QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

TEST_F(WindowOnSim, DefaultRackIsListedAndEveryBoardEnabled) {
  TForm1& form = Open();
  EXPECT_TRUE(boxes_.empty());
  // Each line gives the board's six-digit code, then its LED, switch and seven-segment counts, in
  // rack order.
  EXPECT_EQ(ItemTexts(form.ListBox1),
            (std::vector<std::string>{
                "00A1B2 64 LEDs/128 switches/16 7Seg", "00C3D4 0 LEDs/32 switches/0 7Seg",
                "01E5F6 0 LEDs/0 switches/8 7Seg", "0F0F0F 32 LEDs/16 switches/4 7Seg"}));
  for (std::size_t i = 0; i < 4; ++i) {
    std::uint32_t enabled = 0;
    ASSERT_EQ(CorvalaSim_GetEnabled(i, &enabled), 0);
    // After FormCreate, each of the four boards has the enable mask 1|2|4|8|16, which is 31.
    EXPECT_EQ(enabled, 1u | 2u | 4u | 8u | 16u) << "board " << i;
  }
  EXPECT_EQ(CorvalaSim_IsOpen(), 1);
}

TEST_F(WindowOnSim, CloseUnbindsInRegistryOrderThenClosesTheLibrary) {
  TForm1& form = Open();
  // Clearing the journal after opening leaves only what close() does: one unbind per board, then
  // the call that closes the controllers.
  CorvalaSim_ClearJournal();
  EXPECT_TRUE(form.close());
  const std::vector<CorvalaSimCall> calls = Journal();
  ASSERT_EQ(calls.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].op, CORVALA_SIM_OP_UNBIND);
    // Unbind i carries the handle of rack board i, so the registry's order is the rack's order.
    EXPECT_EQ(calls[i].handle, HandleOf(i));
  }
  EXPECT_EQ(calls[4].op, CORVALA_SIM_OP_CLOSE_CONTROLLERS);
  EXPECT_EQ(CorvalaSim_IsOpen(), 0);
}

TEST_F(WindowOnSim, FailedOpenShowsItsCodeAndCloseOnlyClosesTheLibrary) {
  // The next open fails with 42, so the window shows the code in one box and lists no board. The
  // later Button4 click adds no call, so the journal holds only the failed open and the close.
  CorvalaSim_FailNext(CORVALA_SIM_OP_OPEN_CONTROLLERS, 42);
  TForm1& form = Open();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], QStringLiteral("Error cannot connect to Nemvik cards: 42"));
  EXPECT_EQ(form.ListBox1->count(), 0);
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  form.close();
  const std::vector<CorvalaSimCall> calls = Journal();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, CORVALA_SIM_OP_OPEN_CONTROLLERS);
  EXPECT_EQ(calls[0].result, 42);
  EXPECT_EQ(calls[1].op, CORVALA_SIM_OP_CLOSE_CONTROLLERS);
  // The click put nothing into the event log either.
  EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
}

TEST_F(WindowOnSim, MissingLibraryIsOneBoxAndNoLibraryCallAtStartOrClose) {
  TForm1Options options;
  // This path cannot exist, so loading fails before any library call, and the journal stays empty
  // through start, the clicks and close.
  options.libraryFile = "/nonexistent/corvala/libCorvalaAPI.so";
  TForm1& form = Open(std::move(options));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].contains(QStringLiteral("libCorvalaAPI.so"))) << boxes_[0].toStdString();
  EXPECT_EQ(form.ListBox1->count(), 0);
  EXPECT_TRUE(Registry().CardList.empty());
  // Usable: the commands find no board.
  for (QPushButton* b : {form.Button1, form.Button2, form.Button4, form.Button10})
    QTest::mouseClick(b, Qt::LeftButton);
  // No button reports an error, because with no board in the registry none of them has a target.
  EXPECT_TRUE(reports_.empty());
  form.close();
  EXPECT_EQ(CorvalaSim_JournalCount(), 0u);
  // Closing adds no second box to the one from loading.
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(WindowOnSim, WindowGoneWithoutCloseStillClosesTheLibraryItLoaded) {
  Open();
  ASSERT_EQ(CorvalaSim_IsOpen(), 1);
  // Destroying the window without calling close() still closes the library it opened.
  form_.reset();
  EXPECT_EQ(CorvalaSim_IsOpen(), 0);
}

TEST_F(WindowOnSim, SelectingASimulatedBoardShowsItsDetails) {
  TForm1& form = Open();
  QListWidget* list = form.ListBox1;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->item(2)).center());
  const QStringList lines = form.memo2->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 18);
  EXPECT_EQ(lines[0], QStringLiteral("type: 5555 5555"));
  EXPECT_EQ(lines[1], QStringLiteral("Date: 20220817"));
  EXPECT_EQ(lines[14], QStringLiteral("7Seg: "));
  EXPECT_EQ(lines[15], QStringLiteral("   -Count: 8"));
}

}  // namespace
