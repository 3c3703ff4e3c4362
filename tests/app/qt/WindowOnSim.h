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
#include "RecordedWindow.h"
#include "Unit1.h"

class WindowOnSim : public RecordedWindow {
 protected:
  void SetUp() override {
    QtTestApp();
    CorvalaSim_Reset();
  }
  void TearDown() override {
    form_.reset();
    ReleaseRegistry();
    CorvalaSim_Reset();
  }

  TForm1& Open(TForm1Options options = {}) { return OpenWindow(std::move(options)); }

  static std::vector<CorvalaSimCall> Journal() {
    std::vector<CorvalaSimCall> calls(CorvalaSim_JournalCount());
    for (std::size_t i = 0; i < calls.size(); ++i) CorvalaSim_JournalEntry(i, &calls[i]);
    return calls;
  }

  static CorvalaHandle HandleOf(std::size_t rackIndex) {
    CorvalaSimBoard board{};
    EXPECT_EQ(CorvalaSim_GetBoard(rackIndex, &board), 0);
    return board.handle;
  }
};
