// The names a screen reader announces for the form's controls. A standard edit or list box
// takes its name from the static label before it in Z order, which is not the name an
// operator needs ("first digit" and "7 segments: text" share one label), and the event log's
// memo is a class of our own with no name at all. Each control is given its name by Dynamic
// Annotation (PROPID_ACC_NAME on its client object), so the system's own accessible object
// for the control keeps everything else: role, value, states, and the UI Automation proxy.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct IAccPropServices;

class ScreenReaderNames {
 public:
  // Joins the calling thread (the window's UI thread) to a COM apartment for as long as the
  // object lives, and opens the annotation services.
  ScreenReaderNames();
  // Takes every name given back, then leaves the apartment.
  ~ScreenReaderNames();
  ScreenReaderNames(const ScreenReaderNames&) = delete;
  ScreenReaderNames& operator=(const ScreenReaderNames&) = delete;

  // Gives control that name; the HRESULT of the annotation (the services' creation failure
  // when they could not be opened).
  HRESULT Name(HWND control, const std::wstring& name);
  // Gives control that description (PROPID_ACC_DESCRIPTION), which a reader speaks after the
  // name, and tells readers that it changed.
  HRESULT Describe(HWND control, const std::wstring& description);

 private:
  bool uninitialize_ = false;
  HRESULT opened_ = E_FAIL;
  IAccPropServices* services_ = nullptr;
  std::vector<HWND> named_;
  std::vector<HWND> described_;
};
