// The console's one window in Qt: its controls, forwarding every event to the form core.
#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FormFront.h"

class CheckOutWindow;
class QCloseEvent;
class QEvent;
class QListWidget;
class LogMemo;
class QPlainTextEdit;
class QTimer;
class EventLogQueue;
class UiTimer;

class TForm1 : public QWidget, public FormFront {
  Q_OBJECT
 public:
  explicit TForm1(TForm1Options options = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // The control of that designer name (also its object name); null for none.
  QWidget* Control(std::string_view name) const;
  template <class W>
  W* Control(std::string_view name) const {
    return qobject_cast<W*>(Control(name));
  }
  UiTimer* Timer3 = nullptr;

  int SelectedIndex() const override;

  // The board list's "Check out board…" (its context menu, a double-click on a line, the key
  // kCheckOutMenuKey): the check-out window of the board at index, made or, when it is open,
  // raised. Null when index is no board's.
  CheckOutWindow* OpenCheckOut(int index);
  // The open check-out window of the board at index (its line in the board list); null for
  // none.
  CheckOutWindow* CheckOutAt(int index) const;

  // The two modal boxes as the real program shows them; the report adds the final ".".
  static void ShowErrorBox(QWidget* parent, const QString& text);
  static void ShowDefaultErrorReport(QWidget* parent, const QString& message);

 signals:
  // The detail view has been rebuilt for the board at index (after it was cleared; also when
  // the report then failed).
  void DetailsRebuilt(int index);

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class View;

  void BuildControls();
  std::string FieldText(const char* name) const override;
  void OnDetailsRebuilt(int index) override;
  void OnSelectionChanged();
  void OnItemClicked();
  void ShowBoardMenu(const QPoint& at);
  // Every check-out window closes, its walked outputs left off, before the library closes.
  void CloseCheckOuts();

  std::vector<QWidget*> controls_;  // in the designer's table order
  QListWidget* boardList_ = nullptr;
  LogMemo* log_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  std::unique_ptr<View> view_;
  // Counts wake events posted from the library's thread. Qt's event queue orders the hand-over
  // with locks that thread checkers cannot see; this release/acquire pair states the same
  // order in our own code.
  std::atomic<std::uint64_t> wakesPosted_{0};
  QTimer* logGathering_ = nullptr;
  int selectedAtPress_ = -1;
  std::map<int, QPointer<CheckOutWindow>> checkOuts_;  // by board line
};

// The program's window.
extern TForm1* Form1;
