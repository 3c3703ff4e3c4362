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
#include "Unit1.h"

class WindowOnFake : public ::testing::Test {
 protected:
  void SetUp() override { QtTestApp(); }
  void TearDown() override {
    form_.reset();
    ReleaseRegistry();
  }

  // Creates the window, runs FormCreate and shows it, as the program does.
  TForm1& Open(TForm1Options options = {}) {
    options.table = &FakeDevice::Table();
    if (!options.errorBox) options.errorBox = [this](const QString& t) { boxes_.push_back(t); };
    if (!options.errorReport)
      options.errorReport = [this](const QString& t) { reports_.push_back(t); };
    form_ = std::make_unique<TForm1>(std::move(options));
    form_->FormCreate();
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    return *form_;
  }

  // Clicks line row of the board list with the mouse.
  void ClickRow(int row) {
    QListWidget* list = form_->ListBox1;
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }

  std::vector<std::string> Lines(const QString& text) const {
    std::vector<std::string> lines;
    if (text.isEmpty()) return lines;
    for (const QString& l : text.split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
    return lines;
  }

  FakeDevice fake_;  // outlives the window
  std::unique_ptr<TForm1> form_;
  std::vector<QString> boxes_;
  std::vector<QString> reports_;
};
