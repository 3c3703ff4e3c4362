// The console's one window: its controls, its lifecycle and the handlers of every control.
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCloseEvent;
class QEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class DeviceLibrary;
class EventLogQueue;
class UiTimer;
struct DeviceTable;

// Where the window gets its device library and how it puts messages in front of the
// operator. The defaults are the real program's: the device library found by the
// platform's search, and modal message boxes.
struct TForm1Options {
  // A table to use instead of loading the device library (a recording fake, or the table of
  // a library the caller loaded). It must outlive the window's last library call (FormClose).
  const DeviceTable* table = nullptr;
  // Load this file instead of the platform's library name (when no table is given).
  std::string libraryFile;
  // Told the file of the device library once it is loaded (the program names it on its
  // standard error).
  std::function<void(const std::string&)> libraryLoaded;
  // The error box of the board loading: modal, waits for OK.
  std::function<void(const QString&)> errorBox;
  // The default error report of a failed handler: modal, error icon, the message with a
  // final "." added.
  std::function<void(const QString&)> errorReport;
  // How long the event log gathers lines after the first of a batch before it shows them
  // (0: at once), the lines shown at most per slice, and the time one drain may take before
  // it hands the rest to a later turn of the event loop.
  int logCoalesceMs = 10;
  // The shared-memory name the simulator link looks for; empty for the published name
  // (tests give each run a name of its own).
  std::string simulatorLinkName;
  int logSliceLines = 500;
  int logDrainBudgetMs = 8;
};

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(TForm1Options options = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls, named as the window's designer named them (also their object names).
  QListWidget* ListBox1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Button4 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QPushButton* Button5 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button7 = nullptr;
  QPlainTextEdit* memo2 = nullptr;
  QPushButton* Button10 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  UiTimer* Timer3 = nullptr;

  // The board list's selected line, -1 when none is selected.
  int SelectedIndex() const;

  // Appends a line to the event log through the same ordered queue as the switch events.
  // Any thread.
  void AppendLogLine(const std::string& line);
  // Shows every event-log line queued so far (tests and benchmarks; the event loop does it
  // by itself).
  void DrainLogNow();
  // The queue behind the event log (shared with the registry's sink).
  const std::shared_ptr<EventLogQueue>& LogQueue() const { return logQueue_; }

  // The two modal sinks as the real program shows them.
  static void ShowErrorBox(QWidget* parent, const QString& text);
  static void ShowDefaultErrorReport(QWidget* parent, const QString& message);

 signals:
  // The detail view has been rebuilt for the board at index (after it was cleared; also when
  // the report then failed).
  void DetailsRebuilt(int index);

 public slots:
  // Creation: loads the device library and the boards, then tries the simulator link.
  void FormCreate();
  // Close: unbinds every board in registry order, then closes the library. Runs once.
  void FormClose();
  void ListBox1Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button10Click();
  void Timer3Timer();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  // Runs one handler; a conversion error (or any other) goes to the default error report
  // and the rest of the handler is skipped.
  void Guarded(const std::function<void()>& handler);
  void ReportError(const QString& message);
  void OnSelectionChanged();
  void OnItemClicked();
  // Shows queued log lines within the drain budget and posts itself for the rest.
  void DrainLog();
  void DrainLogSlices();

  TForm1Options options_;
  std::unique_ptr<DeviceLibrary> library_;
  const DeviceTable* table_ = nullptr;
  std::shared_ptr<EventLogQueue> logQueue_;
  // Counts wake events posted from the library's thread. Qt's event queue orders the hand-over
  // with locks that thread checkers cannot see; this release/acquire pair states the same
  // order in our own code.
  std::atomic<std::uint64_t> wakesPosted_{0};
  QTimer* logCoalesce_ = nullptr;
  bool created_ = false;
  bool closed_ = false;
  int selectedAtPress_ = -1;
};

// The program's window.
extern TForm1* Form1;
