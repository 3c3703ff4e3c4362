// The designer's controls as Win32 windows: the class, styles and font of each row of the
// control table, and their places at a given DPI.
#pragma once

#include <windows.h>

#include <map>
#include <span>
#include <vector>

#include "FormLayout.h"
#include "WinHandles.h"

// The fonts of the form at one DPI: the form's own, and one for each height a control asks
// for. Remade whole when the DPI changes.
class FormFonts {
 public:
  // The form's font and every control font of designs, at dpi.
  FormFonts(std::span<const ControlDesign> designs, UINT dpi);
  // The font of a control of that design.
  HFONT For(const ControlDesign& design) const;

 private:
  UniqueFont form_;
  std::map<int, UniqueFont> byHeight_;
};

// Makes the child control of one row, hidden size, with the given identifier.
HWND CreateFormControl(HWND parent, const ControlDesign& design, int id);

// Gives each control its font and its place at dpi. controls[i] is the control of designs[i].
void LayOutFormControls(std::span<const ControlDesign> designs, std::span<const HWND> controls,
                        const FormFonts& fonts, UINT dpi);
