// What a screen reader reads for each control of the Win32 window: the name of its client
// object through MSAA (AccessibleObjectFromWindow, get_accName), the same names the Qt
// window reports.
#include <gtest/gtest.h>

#include <initguid.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

#include "UnderWine.h"
#include "Win32TestWindow.h"
#include "WindowWithoutBoards.h"
#include "app/AccessibleNames.h"

using namespace win32_test;
using accessible::NameRow;

namespace {

// The name the client object of control reports; the HRESULT of the first call that failed.
HRESULT ClientName(HWND control, std::wstring& name) {
  IAccessible* object = nullptr;
  HRESULT hr = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IAccessible, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) return hr;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  hr = object->get_accName(self, &text);
  object->Release();
  if (FAILED(hr)) return hr;
  name = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return hr;
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// Under Wine: its version, and what its annotation services answer when asked to name a
// window; empty where annotation works or this is not Wine.
std::string WhatWineLacks() {
  const std::string wine = WineVersion();
  if (wine.empty()) return {};
  IAccPropServices* services = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services));
  std::string lack;
  if (FAILED(hr)) {
    lack = "CoCreateInstance(CLSID_AccPropServices) fails with " + Hex(hr);
  } else {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    hr = services->SetHwndPropStr(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                  PROPID_ACC_NAME, L"probe");
    std::wstring name;
    const HRESULT read = ClientName(probe, name);
    if (FAILED(hr))
      lack = "IAccPropServices::SetHwndPropStr(PROPID_ACC_NAME) returns " + Hex(hr);
    else if (FAILED(read) || name != L"probe")
      lack = "an annotated PROPID_ACC_NAME is not what get_accName returns";
    MSAAPROPID id = PROPID_ACC_NAME;
    services->ClearHwndProps(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &id, 1);
    services->Release();
    DestroyWindow(probe);
  }
  return lack.empty() ? lack : "Wine " + wine + ": " + lack;
}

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
