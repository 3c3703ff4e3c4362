// The Qt window over the recording fake: the board list as shown, in the local code page.
#include <QPlainTextEdit>

#include "LogMemo.h"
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
  EXPECT_TRUE(form.Control<LogMemo>("Memo1")->toPlainText().isEmpty());
}

}  // namespace
