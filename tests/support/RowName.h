// Names a parameterised test's row by its `name` member, so test names stay readable.
#pragma once

#include <string>

#include <gtest/gtest.h>

struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return std::string(info.param.name);
  }
};
