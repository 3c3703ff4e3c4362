// The form core over the recording fake, with a recording view.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "FakeDevice.h"
#include "FormCore.h"
#include "RecordingView.h"

class FormCoreOnFake : public ::testing::Test {
 protected:
  void TearDown() override {
    core_.reset();
    ReleaseRegistry();
  }

  // Creates the form over the fake and runs FormCreate, as the window does.
  TForm1Core& Open(TForm1Options options = {}) {
    options.table = &FakeDevice::Table();
    core_ = std::make_unique<TForm1Core>(view_, std::move(options));
    core_->FormCreate();
    return *core_;
  }

  FakeDevice fake_;  // outlives the form
  RecordingView view_;
  std::unique_ptr<TForm1Core> core_;
};
