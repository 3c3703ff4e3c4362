// A window test fixture whose two modal sinks record their messages instead of showing them.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "Unit1.h"

class RecordedWindow : public ::testing::Test {
 protected:
  // Creates the window, runs FormCreate and shows it, as the program does.
  TForm1& OpenWindow(TForm1Options options) {
    if (!options.errorBox)
      options.errorBox = [this](const std::string& t) {
        boxes_.push_back(QString::fromLocal8Bit(t));
      };
    if (!options.errorReport)
      options.errorReport = [this](const std::string& t) {
        reports_.push_back(QString::fromLocal8Bit(t));
      };
    form_ = std::make_unique<TForm1>(std::move(options));
    form_->FormCreate();
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    return *form_;
  }

  std::unique_ptr<TForm1> form_;
  std::vector<QString> boxes_;    // error boxes of the loading
  std::vector<QString> reports_;  // default error reports of the handlers
};
