// Owners of the few kinds of Windows object our code keeps or borrows (the windows, the pipes,
// the files, the searches): one small type per kind, so no exit path has to give one back by hand.
#pragma once

#include <windows.h>

#include <utility>

// Which values of T are an object to free: for most kinds, all but null.
template <typename T>
struct NotNull {
  static bool Holds(T value) { return value != nullptr; }
};

// Kernel HANDLEs: a function that fails gives null (CreateEventW, OpenProcess) or
// INVALID_HANDLE_VALUE (CreateFileW, CreateNamedPipeW), and neither is a handle to close.
struct KernelHandle {
  static bool Holds(HANDLE value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
};

// An object one function frees (a kernel handle, a popup menu, a block of global memory), freed
// once unless it was handed on: Release() gives it up to whoever takes it over (the clipboard
// takes a block). A value Kind says is no object (a failed call's result) is kept as null.
template <typename T, auto Free, typename Kind = NotNull<T>>
class UniqueOwned {
 public:
  UniqueOwned() = default;
  explicit UniqueOwned(T value) : value_(Kept(value)) {}
  ~UniqueOwned() { Reset(); }
  UniqueOwned(UniqueOwned&& other) noexcept : value_(other.Release()) {}
  UniqueOwned& operator=(UniqueOwned&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueOwned(const UniqueOwned&) = delete;
  UniqueOwned& operator=(const UniqueOwned&) = delete;
  T Get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }
  T Release() { return std::exchange(value_, nullptr); }
  // Frees what is held and holds value instead.
  void Reset(T value = nullptr) {
    if (value_ != nullptr) Free(value_);
    value_ = Kept(value);
  }

 private:
  static T Kept(T value) { return Kind::Holds(value) ? value : nullptr; }

  T value_ = nullptr;
};

// A kernel handle (an event, a waitable timer, a file, a pipe, a process); closed once.
using UniqueHandle = UniqueOwned<HANDLE, &CloseHandle, KernelHandle>;
// A search of a folder (FindFirstFileW, which fails with INVALID_HANDLE_VALUE); ended once,
// by FindClose, which is not CloseHandle.
using UniqueFind = UniqueOwned<HANDLE, &FindClose, KernelHandle>;
// A GDI font; deleted once, after no control uses it any more.
using UniqueFont = UniqueOwned<HFONT, &DeleteObject>;
using UniqueMenu = UniqueOwned<HMENU, &DestroyMenu>;
using UniqueGlobal = UniqueOwned<HGLOBAL, &GlobalFree>;
using UniquePen = UniqueOwned<HPEN, &DeleteObject>;
using UniqueBrush = UniqueOwned<HBRUSH, &DeleteObject>;

// A message-only window of the calling thread (posted messages and window timers, nothing
// shown); destroyed once. Get() is null when the system refused it.
class MessageWindow {
 public:
  MessageWindow()
      : hwnd_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                              nullptr)) {}
  ~MessageWindow() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  HWND Get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// A window's device context for measuring outside painting (GetDC); released once.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// The device context of one WM_PAINT (BeginPaint), ended once.
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &paint_)) {}
  ~PaintDc() { EndPaint(hwnd_, &paint_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC Get() const { return dc_; }
  // The part of the window to paint.
  const RECT& Dirty() const { return paint_.rcPaint; }

 private:
  HWND hwnd_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// A GDI object (a font, a brush) selected into a device context for a while: what was
// selected before goes back when this ends, so the object is never deleted while selected.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (old_ != nullptr) SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A memory device context of the screen's kind, deleted once; Get() is null when none could be
// made. Measuring text in it costs no trip to the system for a window's own context.
class MemoryDc {
 public:
  MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
  ~MemoryDc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// A bitmap to paint a window into before it goes on the screen in one copy, so that nothing
// flickers; Get() is null when it could not be made (then paint the screen directly).
class BackBuffer {
 public:
  BackBuffer(HDC screen, int width, int height)
      : dc_(CreateCompatibleDC(screen)), bitmap_(CreateCompatibleBitmap(screen, width, height)) {
    if (dc_ != nullptr && bitmap_ != nullptr) old_ = SelectObject(dc_, bitmap_);
  }
  ~BackBuffer() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;
  HDC Get() const { return old_ != nullptr ? dc_ : nullptr; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_ = nullptr;
};

// The clipboard, open for this window while this lives; closed once. Check Opened(): another
// program may hold it.
class ClipboardSession {
 public:
  explicit ClipboardSession(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
  ~ClipboardSession() {
    if (open_) CloseClipboard();
  }
  ClipboardSession(const ClipboardSession&) = delete;
  ClipboardSession& operator=(const ClipboardSession&) = delete;
  bool Opened() const { return open_; }

 private:
  bool open_;
};

// A block of global memory locked for reading or writing; unlocked once. Get() is null when
// the lock failed.
template <typename T>
class GlobalLocked {
 public:
  explicit GlobalLocked(HGLOBAL memory)
      : memory_(memory), data_(static_cast<T*>(GlobalLock(memory))) {}
  ~GlobalLocked() {
    if (data_ != nullptr) GlobalUnlock(memory_);
  }
  GlobalLocked(const GlobalLocked&) = delete;
  GlobalLocked& operator=(const GlobalLocked&) = delete;
  T* Get() const { return data_; }

 private:
  HGLOBAL memory_;
  T* data_;
};

// The thread's one caret, made for a window while it has the focus; destroyed once.
class OwnedCaret {
 public:
  OwnedCaret() = default;
  ~OwnedCaret() { Reset(); }
  OwnedCaret(const OwnedCaret&) = delete;
  OwnedCaret& operator=(const OwnedCaret&) = delete;
  // A new caret, one pixel wide and hidden until ShowCaret; it replaces the thread's caret,
  // whoever made it.
  void Create(HWND hwnd, int height) { owned_ = CreateCaret(hwnd, nullptr, 1, height) != FALSE; }
  void Reset() {
    if (owned_) DestroyCaret();
    owned_ = false;
  }

 private:
  bool owned_ = false;
};
