// A window over the simulated device library, loaded the way the program loads it.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QString>
#include <QTest>
#include <memory>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "QtTestApp.h"
#include "Unit1.h"

class WindowOnSim : public ::testing::Test {
 protected:
  // The simulator is reset before each test, so no journal entry or injected failure from an
  // earlier test carries over.
  void SetUp() override {
    QtTestApp();
    CorvalaSim_Reset();
  }
  // The window goes first because destroying it closes the library it loaded; only then are the
  // registry released and the simulator reset.
  void TearDown() override {
    form_.reset();
    ReleaseRegistry();
    CorvalaSim_Reset();
  }

  // Unlike the fake's fixture, it sets no table, so the window loads the library itself by name;
  // sinks left unset record into boxes_ and reports_.
  TForm1& Open(TForm1Options options = {}) {
    if (!options.errorBox) options.errorBox = [this](const QString& t) { boxes_.push_back(t); };
    if (!options.errorReport)
      options.errorReport = [this](const QString& t) { reports_.push_back(t); };
    form_ = std::make_unique<TForm1>(std::move(options));
    form_->FormCreate();
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    return *form_;
  }

  // Copies the simulator's journal by index into a vector sized from its count, in the journal's
  // own order, oldest call first.
  static std::vector<CorvalaSimCall> Journal() {
    std::vector<CorvalaSimCall> calls(CorvalaSim_JournalCount());
    for (std::size_t i = 0; i < calls.size(); ++i) CorvalaSim_JournalEntry(i, &calls[i]);
    return calls;
  }

  // Gives the handle the simulator holds for the board at rackIndex; a failed lookup is flagged
  // through EXPECT but still returns.
  static CorvalaHandle HandleOf(std::size_t rackIndex) {
    CorvalaSimBoard board{};
    EXPECT_EQ(CorvalaSim_GetBoard(rackIndex, &board), 0);
    return board.handle;
  }

  std::unique_ptr<TForm1> form_;
  std::vector<QString> boxes_;
  std::vector<QString> reports_;
};
