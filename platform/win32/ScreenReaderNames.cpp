#include "ScreenReaderNames.h"

// initguid.h before oleacc.h defines the annotation services' class, interface and property
// identifiers here: MinGW-w64's uuid and oleacc libraries both define IID_IAccessible, so
// the program links neither for them.
#include <initguid.h>

#include <oleacc.h>

#include <algorithm>

ScreenReaderNames::ScreenReaderNames() {
  // S_FALSE: the thread was in an apartment already, and this is one more reference to it.
  // RPC_E_CHANGED_MODE: it is in the multithreaded one, where the services work as well.
  const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  uninitialize_ = SUCCEEDED(joined);
  opened_ = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IAccPropServices, reinterpret_cast<void**>(&services_));
  if (FAILED(opened_)) services_ = nullptr;
}

ScreenReaderNames::~ScreenReaderNames() {
  if (services_ != nullptr) {
    MSAAPROPID name = PROPID_ACC_NAME;
    for (HWND control : named_)
      services_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
    MSAAPROPID description = PROPID_ACC_DESCRIPTION;
    for (HWND control : described_)
      services_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                &description, 1);
    services_->Release();
  }
  if (uninitialize_) CoUninitialize();
}

HRESULT ScreenReaderNames::Name(HWND control, const std::wstring& name) {
  if (services_ == nullptr) return opened_;
  const HRESULT set = services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
  if (SUCCEEDED(set)) named_.push_back(control);
  return set;
}

HRESULT ScreenReaderNames::Describe(HWND control, const std::wstring& description) {
  if (services_ == nullptr) return opened_;
  const HRESULT set =
      services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                PROPID_ACC_DESCRIPTION, description.c_str());
  if (FAILED(set)) return set;
  if (std::find(described_.begin(), described_.end(), control) == described_.end())
    described_.push_back(control);
  NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, control, OBJID_CLIENT, CHILDID_SELF);
  return set;
}
