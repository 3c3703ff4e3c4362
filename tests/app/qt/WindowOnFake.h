// A window over the recording fake, with the two modal sinks recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QString>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "FakeDevice.h"
#include "QtTestApp.h"
#include "RecordedWindow.h"
#include "Unit1.h"

class WindowOnFake : public RecordedWindow {
 protected:
  void SetUp() override { QtTestApp(); }
  void TearDown() override {
    form_.reset();
    ReleaseRegistry();
  }

  TForm1& Open(TForm1Options options = {}) {
    options.table = &FakeDevice::Table();
    return OpenWindow(std::move(options));
  }

  // Clicks line row of the board list with the mouse.
  void ClickRow(int row) {
    QListWidget* list = form_->Control<QListWidget>("ListBox1");
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }

  std::vector<std::string> Lines(const QString& text) const {
    std::vector<std::string> lines;
    if (text.isEmpty()) return lines;
    for (const QString& l : text.split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
    return lines;
  }

  FakeDevice fake_;  // outlives the window (RecordedWindow's form_ goes first in TearDown)
};
