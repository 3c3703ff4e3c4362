// What a screen reader reads of a Win32 control: its client object's name and description
// through MSAA (AccessibleObjectFromWindow), and what Wine lacks of the annotation services
// that give the controls their names.
#pragma once

#include <windows.h>

#include <initguid.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

#include "UnderWine.h"

namespace win32_test {

// A text of control's client object, read by one of IAccessible's getters; the HRESULT of the
// first call that failed.
inline HRESULT ClientText(HWND control,
                          HRESULT (STDMETHODCALLTYPE IAccessible::*read)(VARIANT, BSTR*),
                          std::wstring& text) {
  IAccessible* object = nullptr;
  HRESULT hr = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IAccessible, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) return hr;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR value = nullptr;
  hr = (object->*read)(self, &value);
  object->Release();
  if (FAILED(hr)) return hr;
  text = value != nullptr ? std::wstring(value, SysStringLen(value)) : std::wstring();
  SysFreeString(value);
  return hr;
}

// The name control's client object reports.
inline HRESULT ClientName(HWND control, std::wstring& name) {
  return ClientText(control, &IAccessible::get_accName, name);
}

// The description the client object of control reports (what a reader says after the name).
inline HRESULT ClientDescription(HWND control, std::wstring& description) {
  return ClientText(control, &IAccessible::get_accDescription, description);
}

inline std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// Under Wine: its version, and what its annotation services answer when asked to name a
// window; empty where annotation works or this is not Wine.
inline std::string WhatWineLacks() {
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

}  // namespace win32_test
