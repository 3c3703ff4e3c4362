#include "CheckOutWindow.h"

#include <commdlg.h>

#include <algorithm>
#include <utility>

#include "Clipboard.h"
#include "DialogKeys.h"
#include "Dpi.h"
#include "FormFront.h"
#include "FormLayout.h"
#include "OutputMapControl.h"
#include "ScreenReaderNames.h"
#include "SwitchMapControl.h"
#include "UiTimer.h"
#include "Unit1.h"
#include "WideText.h"
#include "WindowClass.h"
#include "WindowProcGuard.h"
#include "WindowText.h"

namespace {

constexpr wchar_t kWindowClass[] = L"CorvalaCheckOut";
constexpr wchar_t kPlotClass[] = L"CorvalaAnalogPlot";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
// At 96 pixels per inch: the client area it opens with, and the least it can be made.
constexpr int kClientWidth = 760;
constexpr int kClientHeight = 720;
constexpr int kLeastClientWidth = 640;
constexpr int kLeastClientHeight = 520;

// Posted by the walk's and the analog reads' timer threads, one at a time each.
constexpr UINT kWalkTickMessage = WM_APP + 1;
constexpr UINT kAnalogTickMessage = WM_APP + 2;
// The frame timer: a window timer (its 10 ms floor is below a frame).
constexpr UINT_PTR kFrameTimer = 1;

// Control identifiers, clear of IDOK and IDCANCEL, which the dialog keys send for Enter and
// Escape.
constexpr int kFirstButtonId = 100;
constexpr int kFirstFieldId = 200;
constexpr int kMapId = 300;
constexpr int kStayOnMarkId = 301;

std::wstring Wide(const char* utf8) {
  return WideFromUtf8(utf8);
}

// The virtual key of a command's key text ("N", "Space"); 0 for none.
UINT VirtualKeyOf(const char* key) {
  if (key == nullptr) return 0;
  if (key[0] != '\0' && key[1] == '\0') {
    const char c = key[0];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<UINT>(c);
    return 0;
  }
  if (std::string_view(key) == "Space") return VK_SPACE;
  return 0;
}

bool IsEditField(HWND window) {
  wchar_t name[16] = {};
  return GetClassNameW(window, name, 16) != 0 && lstrcmpiW(name, L"EDIT") == 0;
}

std::size_t FieldRow(CheckOutField field) {
  return static_cast<std::size_t>(FindCheckOutField(field) - CheckOutFields().data());
}

std::size_t ButtonRow(CheckOutCommand command) {
  return static_cast<std::size_t>(FindCheckOutButton(command) - CheckOutButtons().data());
}

HFONT WindowFont(UINT dpi) {
  return CreateFontW(-ScaleForDpi(kForm1Design.fontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     FromAnsi(kForm1Design.fontFamily).c_str());
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace

CheckOutWindow::CheckOutWindow(const FormFront& form, CheckOutBoard board, HWND owner,
                               std::function<void(int)> onDestroyed)
    : board_(board.handle), line_(board.line), onDestroyed_(std::move(onDestroyed)) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass({.name = kWindowClass,
                       .procedure = &CheckOutWindow::WindowProc,
                       .dialogBackground = true,
                       .programIcon = true});
  RegisterWindowClass({.name = kPlotClass,
                       .procedure = &CheckOutWindow::PlotProc,
                       .style = CS_HREDRAW | CS_VREDRAW});
  const UINT ownerDpi = owner != nullptr ? WindowDpi(owner) : kDesignDpi;
  const SIZE frame =
      FrameSizeForClient(ScaleForDpi(kClientWidth, ownerDpi), ScaleForDpi(kClientHeight, ownerDpi),
                         kWindowStyle, kWindowExStyle, ownerDpi);
  CreateWindowExW(kWindowExStyle, kWindowClass,
                  WideFromUtf8(CheckOutTitle(board.identifier)).c_str(), kWindowStyle,
                  CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy, owner, nullptr, instance, this);
  dpi_ = WindowDpi(hwnd_);
  font_ = UniqueFont(WindowFont(dpi_));
  walkTimer_ = std::make_unique<UiTimer>(hwnd_, kWalkTickMessage);
  analogTimer_ = std::make_unique<UiTimer>(hwnd_, kAnalogTickMessage);
  MakeCore(form, std::move(board));
  walkTimer_->SetOnTimer([this] { Core().WalkTimer(); });
  analogTimer_->SetOnTimer([this] { Core().AnalogTimer(); });
  CreateControls();
  if (dpi_ != ownerDpi) {
    const SIZE own =
        FrameSizeForClient(ScaleForDpi(kClientWidth, dpi_), ScaleForDpi(kClientHeight, dpi_),
                           kWindowStyle, kWindowExStyle, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, own.cx, own.cy, SWP_NOMOVE | SWP_NOZORDER);
  }
  LayOut();
  SetTimer(hwnd_, kFrameTimer, kFrameMs, nullptr);
  Start();
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) SetFocus(first);
}

CheckOutWindow::~CheckOutWindow() {
  // The walked outputs go off while the library is surely open.
  if (HasCore()) Core().Close();
  if (hwnd_ != nullptr) {
    onDestroyed_ = nullptr;
    DestroyWindow(hwnd_);
  }
}

HWND CheckOutWindow::Button(CheckOutCommand command) const {
  const auto found = buttons_.find(command);
  return found != buttons_.end() ? found->second : nullptr;
}

HWND CheckOutWindow::Field(CheckOutField field) const {
  const auto found = fields_.find(field);
  return found != fields_.end() ? found->second : nullptr;
}

void CheckOutWindow::CreateControls() {
  names_ = std::make_unique<ScreenReaderNames>();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto child = [this, instance](const wchar_t* kind, const std::wstring& text, DWORD style,
                                      DWORD exStyle = 0, int id = 0) {
    HWND made = CreateWindowExW(exStyle, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                instance, nullptr);
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    return made;
  };
  // Without a screen reader's name a control is still usable: a failed annotation is let be.
  const auto name = [this](HWND control, const std::wstring& text) {
    named_.emplace_back(control, text);
    (void)names_->Name(control, text);
  };
  const auto lineLabel = [&](CheckOutLine which, const char* accessibleName) {
    HWND label = child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX);
    name(label, Wide(accessibleName));
    lines_[static_cast<std::size_t>(which)] = label;
  };
  const auto button = [&](CheckOutCommand command) {
    const CheckOutButtonDesign* design = FindCheckOutButton(command);
    HWND made = child(L"BUTTON", Wide(design->caption), WS_TABSTOP | BS_PUSHBUTTON, 0,
                      kFirstButtonId + static_cast<int>(ButtonRow(command)));
    name(made, Wide(design->accessibleName));
    buttons_[command] = made;
    return made;
  };
  const auto field = [&](CheckOutField which) {
    const CheckOutFieldDesign& design = *FindCheckOutField(which);
    // The label goes just before its edit in the Z order: its access key moves to the edit.
    fieldLabels_[which] = child(L"STATIC", Wide(design.label), SS_LEFT | SS_CENTERIMAGE);
    HWND edit = child(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                      kFirstFieldId + static_cast<int>(FieldRow(which)));
    name(edit, Wide(design.accessibleName));
    fields_[which] = edit;
    return edit;
  };

  // The switches.
  lineLabel(CheckOutLine::Summary, kSummaryName);
  lineLabel(CheckOutLine::Legend, kLegendName);
  colours_ = child(L"STATIC", L"", SS_OWNERDRAW);
  name(colours_, Wide(kColoursName));
  button(CheckOutCommand::ResetSwitches);
  field(CheckOutField::ChatterWindowMs);
  map_ = std::make_unique<SwitchMapControl>(hwnd_, kMapId, Core().Switches());
  SendMessageW(map_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  name(map_->Handle(), Wide(kMapName));
  map_->SetOnFocusLine(
      [this](const std::wstring& line) { (void)names_->Describe(map_->Handle(), line); });

  outputs_ = std::make_unique<OutputMapControl>(hwnd_, Core().Walk());
  SendMessageW(outputs_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  name(outputs_->Handle(), Wide(kOutputMapName));

  // The outputs.
  // A group box paints only its frame and title; its inside is the window's own background,
  // which WS_CLIPCHILDREN would leave unpainted but for WS_EX_TRANSPARENT.
  outputsBox_ = child(L"BUTTON", Wide(kOutputsGroupTitle), BS_GROUPBOX, WS_EX_TRANSPARENT);
  for (CheckOutCommand command : kWalkCommands) button(command);
  field(CheckOutField::BrightnessLevels);
  for (CheckOutCommand command : kStepCommands) button(command);
  field(CheckOutField::AutoIntervalMs);
  stayOnMark_ =
      child(L"BUTTON", Wide(kStayOnMarkCaption), WS_TABSTOP | BS_AUTOCHECKBOX, 0, kStayOnMarkId);
  name(stayOnMark_, Wide(kStayOnMarkName));
  lineLabel(CheckOutLine::Walk, kWalkName);

  // The analog input.
  analogBox_ = child(L"BUTTON", Wide(kAnalogGroupTitle), BS_GROUPBOX, WS_EX_TRANSPARENT);
  lineLabel(CheckOutLine::Analog, kAnalogName);
  plot_ = child(kPlotClass, L"", 0, WS_EX_CLIENTEDGE);
  SetWindowLongPtrW(plot_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  name(plot_, Wide(kPlotName));
  field(CheckOutField::AnalogReadsPerSecond);
  button(CheckOutCommand::ResetAnalog);

  // The report.
  button(CheckOutCommand::SaveReport);
  button(CheckOutCommand::CopyReport);
  lineLabel(CheckOutLine::Status, kStatusName);
}

void CheckOutWindow::LayOut() {
  HWND status = Label(CheckOutLine::Status);
  if (status == nullptr) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const auto s = [this](int designPixels) { return ScaleForDpi(designPixels, dpi_); };
  const auto place = [](HWND control, int x, int y, int width, int height) {
    SetWindowPos(control, nullptr, x, y, std::max(0, width), std::max(0, height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  const int margin = s(8);
  const int gap = s(6);
  const int width = std::max(0, static_cast<int>(client.right) - 2 * margin);
  // A row of controls left to right at y, each centred on the height of a button.
  int x = 0;
  int rowY = 0;
  const auto row = [&](int left, int y) {
    x = left;
    rowY = y;
  };
  const auto next = [&](HWND control, int designWidth, int designHeight = 24) {
    place(control, x, rowY + (s(24) - s(designHeight)) / 2, s(designWidth), s(designHeight));
    x += s(designWidth) + gap;
  };
  const auto labelled = [&](CheckOutField which, int labelWidth, int editWidth) {
    next(fieldLabels_[which], labelWidth, 20);
    next(Field(which), editWidth, 22);
  };

  int y = margin;
  // The summary's three lines (SummaryLine).
  place(Label(CheckOutLine::Summary), margin, y, width, s(48));
  y += s(50);
  place(Label(CheckOutLine::Legend), margin, y, width, s(16));
  y += s(18);
  place(colours_, margin, y, width, s(18));
  y += s(22);
  row(margin, y);
  next(Button(CheckOutCommand::ResetSwitches), 110);
  labelled(CheckOutField::ChatterWindowMs, 130, 60);
  const int mapTop = y + s(30);

  // From the bottom up: the report's row, the analog input, the outputs; the map takes the rest.
  const int reportY = static_cast<int>(client.bottom) - margin - s(24);
  row(margin, reportY);
  next(Button(CheckOutCommand::SaveReport), 110);
  next(Button(CheckOutCommand::CopyReport), 110);
  place(status, x, reportY + s(4), std::max(0, margin + width - x), s(16));

  const int analogTop = reportY - s(8) - s(136);
  place(analogBox_, margin, analogTop, width, s(136));
  const int inner = margin + s(10);
  const int innerWidth = width - s(20);
  place(Label(CheckOutLine::Analog), inner, analogTop + s(20), innerWidth, s(16));
  place(plot_, inner, analogTop + s(40), innerWidth, s(60));
  row(inner, analogTop + s(104));
  labelled(CheckOutField::AnalogReadsPerSecond, 150, 60);
  next(Button(CheckOutCommand::ResetAnalog), 110);

  const int outputsTop = analogTop - s(8) - s(134);
  place(outputsBox_, margin, outputsTop, width, s(134));
  row(inner, outputsTop + s(20));
  for (CheckOutCommand command : kWalkCommands) next(Button(command), 110);
  labelled(CheckOutField::BrightnessLevels, 105, 90);
  row(inner, outputsTop + s(50));
  for (CheckOutCommand command : kStepCommands) next(Button(command), 72);
  labelled(CheckOutField::AutoIntervalMs, 115, 60);
  place(stayOnMark_, inner, outputsTop + s(80), s(300), s(20));
  place(Label(CheckOutLine::Walk), inner, outputsTop + s(104), innerWidth, s(24));

  // The output map beside the switch map, eight cells wide and as tall as its rows (at most
  // the switch map's); the switch map takes the rest.
  const int mapsHeight = std::max(s(60), outputsTop - s(8) - mapTop);
  const int outputsWidth = 8 * s(OutputMapControl::kCellWidth) + 2 * s(OutputMapControl::kMargin) +
                           2 * GetSystemMetrics(SM_CXEDGE);
  const int mapWidth = std::max(s(60), width - outputsWidth - gap);
  place(map_->Handle(), margin, mapTop, mapWidth, mapsHeight);
  place(outputs_->Handle(), margin + mapWidth + gap, mapTop, outputsWidth,
        std::min(mapsHeight, outputs_->HeightFor(outputsWidth - 2 * GetSystemMetrics(SM_CXEDGE))));
}

// --- what the front asks of the controls ------------------------------------------------

void CheckOutWindow::SetWalkTimer(const TimerSettings& settings) {
  if (walkTimer_ != nullptr) walkTimer_->Apply(settings);
}

void CheckOutWindow::SetAnalogTimer(const TimerSettings& settings) {
  if (analogTimer_ != nullptr) analogTimer_->Apply(settings);
}

void CheckOutWindow::ShowSaveError(const std::string& reason) {
  // The reason is the system's own text, in the ANSI code page.
  const std::wstring text = Wide(kReportNotSavedText) + FromAnsi(reason);
  // Titled as the console's own boxes are.
  MessageBoxW(hwnd_, text.c_str(), TForm1::ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
}

std::string CheckOutWindow::FieldText(CheckOutField field) const {
  HWND edit = Field(field);
  return edit != nullptr ? Utf8FromWide(WindowText(edit)) : std::string();
}

void CheckOutWindow::SetFieldText(CheckOutField field, const std::string& text) {
  if (HWND edit = Field(field)) SetWindowTextW(edit, WideFromUtf8(text).c_str());
}

void CheckOutWindow::SetLineText(CheckOutLine line, const std::string& text) {
  HWND label = Label(line);
  if (label == nullptr) return;
  const std::wstring wide = WideFromUtf8(text);
  SetWindowTextW(label, wide.c_str());
  // A reader gets the line's name and, as its description, what it says now, told as it
  // changes; without the annotation services the label's own text still reads.
  if (names_ != nullptr) (void)names_->Describe(label, wide);
}

void CheckOutWindow::EnableCommand(CheckOutCommand command, bool on) {
  HWND b = Button(command);
  if (b == nullptr) return;
  // A button that goes while it has the focus hands the focus on, as a dialog does.
  if (!on && GetFocus() == b) SendMessageW(hwnd_, WM_NEXTDLGCTL, 0, FALSE);
  EnableWindow(b, on);
}

void CheckOutWindow::FocusCommands() {
  if (map_ != nullptr) SetFocus(map_->Handle());
}

void CheckOutWindow::EnableAnalog(bool on) {
  for (HWND control :
       {analogBox_, plot_, Field(CheckOutField::AnalogReadsPerSecond),
        fieldLabels_[CheckOutField::AnalogReadsPerSecond], Button(CheckOutCommand::ResetAnalog)})
    EnableWindow(control, on);
}

void CheckOutWindow::RepaintMap() {
  if (map_ != nullptr) map_->CoverageChanged();
}

void CheckOutWindow::RepaintOutputs(const std::string& readerLine) {
  if (outputs_ == nullptr) return;
  const std::size_t before = outputs_->Shown().cells.size();
  const std::wstring line = WideFromUtf8(readerLine);
  if (line != outputs_->ReaderLine()) (void)names_->Describe(outputs_->Handle(), line);
  outputs_->WalkChanged(line);
  // Another kind of walk may have other rows.
  if (outputs_->Shown().cells.size() != before) LayOut();
}

bool CheckOutWindow::StayOnMarkChecked() const {
  return SendMessageW(stayOnMark_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckOutWindow::SetStayOnMarkChecked(bool on) {
  SendMessageW(stayOnMark_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckOutWindow::RepaintPlot() {
  InvalidateRect(plot_, nullptr, FALSE);
}

bool CheckOutWindow::PutOnClipboard(const std::string& text) {
  return PutTextOnClipboard(hwnd_, WithCrLf(WideFromUtf8(text)));
}

std::string CheckOutWindow::AskSavePath() {
  // Paths of our own handing to the system are UTF-8 (WideText.h).
  if (choosePath_) return Utf8FromWide(choosePath_());
  const std::wstring title = WindowText(hwnd_);
  // "Check-out: 00A1B2" suggests "00A1B2-check-out.html".
  const std::size_t space = title.find(L' ');
  std::wstring file =
      (space != std::wstring::npos ? title.substr(space + 1) : title) + L"-check-out.html";
  file.resize(std::max<std::size_t>(file.size() + 1, MAX_PATH), L'\0');
  OPENFILENAMEW ask{};
  ask.lStructSize = sizeof(ask);
  ask.hwndOwner = hwnd_;
  ask.lpstrFilter = L"Web page (*.html)\0*.html\0";
  ask.lpstrFile = file.data();
  ask.nMaxFile = static_cast<DWORD>(file.size());
  ask.lpstrTitle = L"Save report";
  ask.lpstrDefExt = L"html";
  ask.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (GetSaveFileNameW(&ask) == FALSE) return {};
  file.resize(wcsnlen(file.c_str(), file.size()));
  return Utf8FromWide(file);
}

void CheckOutWindow::Raise() {
  if (hwnd_ == nullptr) return;
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  SetActiveWindow(hwnd_);
}

// --- painting ------------------------------------------------------------------------

void CheckOutWindow::PaintPlot(HWND plot) {
  const PaintDc paint(plot);
  RECT client{};
  GetClientRect(plot, &client);
  // Painted into a bitmap first, so the line never flickers at twenty reads a second.
  const BackBuffer buffer(paint.Get(), std::max(1L, client.right), std::max(1L, client.bottom));
  HDC dc = buffer.Get() != nullptr ? buffer.Get() : paint.Get();
  Fill(dc, client, GetSysColor(IsWindowEnabled(plot) ? COLOR_WINDOW : COLOR_BTNFACE));
  const std::vector<std::int32_t> values =
      HasCore() ? Core().Analog().History() : std::vector<std::int32_t>{};
  if (values.size() >= 2) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double span = std::max(1.0, static_cast<double>(*high) - *low);
    const double dx =
        static_cast<double>(client.right - 4) / static_cast<double>(values.size() - 1);
    std::vector<POINT> line(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double y = 2 + (client.bottom - 5) * (1.0 - (values[i] - *low) / span);
      line[i] = POINT{static_cast<LONG>(2 + dx * static_cast<double>(i)), static_cast<LONG>(y)};
    }
    const UniquePen pen(
        CreatePen(PS_SOLID, std::max(1, ScaleForDpi(2, dpi_) - 1), GetSysColor(COLOR_HIGHLIGHT)));
    const SelectedObject usePen(dc, pen.Get());
    Polyline(dc, line.data(), static_cast<int>(line.size()));
  }
  if (dc != paint.Get()) BitBlt(paint.Get(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

void CheckOutWindow::DrawColours(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  Fill(dc, item.rcItem, GetSysColor(COLOR_BTNFACE));
  const SelectedObject useFont(dc, font_.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const int swatch = ScaleForDpi(12, dpi_);
  const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - swatch) / 2;
  int x = item.rcItem.left;
  const auto entry = [&](COLORREF colour, bool framed, const std::wstring& text) {
    const RECT box{x, top, x + swatch, top + swatch};
    Fill(dc, box, colour);
    if (framed) {
      SetDCBrushColor(dc, RGB(0x1a, 0x4f, 0xd0));
      FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }
    x += swatch + ScaleForDpi(4, dpi_);
    RECT label{x, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
    DrawTextW(dc, text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    x += size.cx + ScaleForDpi(14, dpi_);
  };
  for (CellLook look :
       {CellLook::Untouched, CellLook::OneDirection, CellLook::Checked, CellLook::Chattering})
    entry(SwitchMapControl::ColourOf(look), false, Wide(LookName(look)));
  entry(GetSysColor(COLOR_WINDOW), true, Wide(kChangedLastText));
}

// --- the keyboard -------------------------------------------------------------------------

bool CheckOutWindow::PreTranslateMessage(MSG& msg) {
  if (hwnd_ == nullptr || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  // A command's letter, while the focus is not in a field (a field keeps the letters typed
  // into it); with Ctrl or Alt held it is some other key's.
  if (msg.message == WM_KEYDOWN && !IsEditField(msg.hwnd) && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    for (const CheckOutButtonDesign& design : CheckOutButtons()) {
      if (VirtualKeyOf(design.key) != msg.wParam || msg.wParam == 0) continue;
      if (IsWindowEnabled(Button(design.command))) Run(design.command);
      return true;
    }
  }
  // Ctrl+Z undoes the last reset, wherever the focus is but in a field (its own undo).
  if (msg.message == WM_KEYDOWN && msg.wParam == 'Z' && !IsEditField(msg.hwnd) &&
      GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
    UndoReset();
    return true;
  }
  // A plain letter outside a field is a command's key or nothing: the dialog keys would run
  // the button whose caption underlines it, as a dialog's buttons take their access keys
  // without Alt. Alt+letter comes as WM_SYSCHAR and still goes to them.
  if (msg.message == WM_CHAR && !IsEditField(msg.hwnd)) return false;
  return HandleDialogKey(hwnd_, msg);
}

// --- the window procedure -----------------------------------------------------------------

LRESULT CALLBACK CheckOutWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardedWindowProc(message == WM_NCCREATE ? FALSE : 0, [&]() -> LRESULT {
    auto* window = reinterpret_cast<CheckOutWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
      // Anyone may send a window WM_NCCREATE; only the creation's own ties it to its object.
      if (window != nullptr) return FALSE;
      window =
          static_cast<CheckOutWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      window->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    if (window == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      window->hwnd_ = nullptr;
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      if (window->onDestroyed_) window->onDestroyed_(window->line_);
      return result;
    }
    return window->Handle(message, wParam, lParam);
  });
}

LRESULT CALLBACK CheckOutWindow::PlotProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardedWindowProc(0, [&]() -> LRESULT {
    auto* window = reinterpret_cast<CheckOutWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window != nullptr && message == WM_PAINT) {
      window->PaintPlot(hwnd);
      return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_ENABLE) InvalidateRect(hwnd, nullptr, FALSE);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  });
}

void CheckOutWindow::Destroyed() {
  KillTimer(hwnd_, kFrameTimer);
  // The check-out ends before its timers (the end may set them), and the names go while
  // their controls still exist.
  if (HasCore()) Core().Close();
  walkTimer_.reset();
  analogTimer_.reset();
  names_.reset();
}

LRESULT CheckOutWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:
      // The walked outputs go off now, while the library is surely open.
      if (HasCore()) Core().Close();
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      Destroyed();
      return 0;
    case WM_SIZE:
      LayOut();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      const SIZE least = FrameSizeForClient(ScaleForDpi(kLeastClientWidth, dpi_),
                                            ScaleForDpi(kLeastClientHeight, dpi_), kWindowStyle,
                                            kWindowExStyle, dpi_);
      limits->ptMinTrackSize = POINT{least.cx, least.cy};
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item != nullptr && item->hwndItem == colours_) {
        DrawColours(*item);
        return TRUE;
      }
      break;
    }
    case WM_NEXTDLGCTL:
    case WM_ACTIVATE:
      if (dialogFocus_.Handle(hwnd_, message, wParam, lParam)) return 0;
      break;
    case WM_DPICHANGED:
      return FollowDpiChange(
          hwnd_, wParam, lParam,
          [this](UINT dpi) {
            dpi_ = dpi;
            UniqueFont font(WindowFont(dpi_));
            for (HWND control = GetWindow(hwnd_, GW_CHILD); control != nullptr;
                 control = GetWindow(control, GW_HWNDNEXT))
              SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
            font_ = std::move(font);
            if (map_ != nullptr) map_->SetDpi(dpi_);
            if (outputs_ != nullptr) outputs_->SetDpi(dpi_);
          },
          [this] { LayOut(); });
    case WM_TIMER:
      if (wParam == kFrameTimer) {
        ShowSwitches();
        return 0;
      }
      break;
    case kWalkTickMessage:
      if (walkTimer_ != nullptr) walkTimer_->OnTickMessage(wParam);
      return 0;
    case kAnalogTickMessage:
      if (analogTimer_ != nullptr) analogTimer_->OnTickMessage(wParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void CheckOutWindow::OnCommand(int id, int code) {
  if (!HasCore()) return;
  if (id == kStayOnMarkId) {
    if (code == BN_CLICKED) StayOnMarkToggled();
    return;
  }
  if (id == IDOK) {
    // Enter in a field applies it.
    for (const auto& [which, edit] : fields_)
      if (GetFocus() == edit) FieldEntered(which);
    return;
  }
  if (id == IDCANCEL) {
    // Escape closes the window as its close button does; posted, so the dialog keys are done
    // with the window first.
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    return;
  }
  const std::span<const CheckOutButtonDesign> buttons = CheckOutButtons();
  if (id >= kFirstButtonId && id < kFirstButtonId + static_cast<int>(buttons.size())) {
    if (code == BN_CLICKED) Run(buttons[static_cast<std::size_t>(id - kFirstButtonId)].command);
    return;
  }
  const std::span<const CheckOutFieldDesign> fields = CheckOutFields();
  if (id >= kFirstFieldId && id < kFirstFieldId + static_cast<int>(fields.size())) {
    if (code == EN_KILLFOCUS)
      FieldEdited(fields[static_cast<std::size_t>(id - kFirstFieldId)].field);
  }
}
