// What a screen reader reads for each control of the Win32 window: the name of its client
// object through MSAA (AccessibleObjectFromWindow, get_accName), the same names the Qt
// window reports.
#include <gtest/gtest.h>

#include <string>

#include "MsaaNames.h"
#include "Win32TestWindow.h"
#include "WindowWithoutBoards.h"
#include "app/AccessibleNames.h"

using namespace win32_test;
using accessible::NameRow;

namespace {

class WindowAccessibility : public WindowWithoutBoards,
                            public ::testing::WithParamInterface<NameRow> {};

TEST_P(WindowAccessibility, ClientObjectOfTheControlHasItsName) {
  const NameRow& row = GetParam();
  TForm1& form = Open();
  HWND control = form.Control(row.control);
  ASSERT_NE(control, nullptr) << row.control;
  std::wstring name;
  const HRESULT hr = ClientName(control, name);
  ASSERT_TRUE(SUCCEEDED(hr)) << Hex(hr);
  if (name != Wide(row.name)) {
    const std::string lack = WhatWineLacks();
    if (!lack.empty())
      GTEST_SKIP() << lack << "; " << row.control << " reads \"" << Narrow(name) << '"';
  }
  EXPECT_EQ(Narrow(name), row.name);
}

INSTANTIATE_TEST_SUITE_P(Designer, WindowAccessibility, ::testing::ValuesIn(accessible::kNames),
                         [](const ::testing::TestParamInfo<NameRow>& p) {
                           return std::string(p.param.control);
                         });

}  // namespace
