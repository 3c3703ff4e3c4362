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
#include "support/SimJournal.h"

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
};
