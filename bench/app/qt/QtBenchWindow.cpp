// The benchmark driver for the Qt window: the application's event loop, the widgets by their
// object names (the designer names), Memo1's text changes seen through its textChanged signal.
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "BenchWindow.h"
#include "CheckOutWindow.h"
#include "EventLogQueue.h"
#include "LogMemo.h"
#include "SwitchMapWidget.h"
#include "Unit1.h"
#include "WindowBench.h"

namespace window_bench {
namespace {

// Drives one TForm1 through Qt for the window benchmarks. Every call except Close and WatchLog
// reaches form_ directly, so Open must come first.
class QtBenchWindow : public BenchWindow {
 public:
  // Close here disconnects the log watch and closes the window before the members are destroyed.
  ~QtBenchWindow() override { Close(); }

  bool Open(TForm1Options options) override {
    form_ = std::make_unique<TForm1>(std::move(options));
    form_->FormCreate();
    form_->show();
    // The twenty processEvents passes let the work queued by show and FormCreate run before
    // measuring starts. The result reports only whether the window was exposed.
    const bool exposed = QTest::qWaitForWindowExposed(form_.get());
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    return exposed;
  }

  void Close() override {
    // The watch is connected to this form's Memo1, so it is dropped before form_ is reset.
    WatchLog({});
    checkOut_ = nullptr;
    if (form_) form_->close();
    form_.reset();
  }

  int BoardCount() override { return Named<QListWidget>("ListBox1")->count(); }
  void SelectBoard(int row) override { Named<QListWidget>("ListBox1")->setCurrentRow(row); }
  void SetText(const std::string& control, const std::string& text) override {
    Named<QLineEdit>(control)->setText(QString::fromStdString(text));
  }
  void Click(const std::string& button) override { Named<QPushButton>(button)->click(); }

  QueuedClick QueuedClickSeconds(const std::string& name) override {
    QPushButton* button = Named<QPushButton>(name);
    bool done = false;
    std::chrono::steady_clock::time_point taken;
    std::chrono::steady_clock::time_point handled;
    const auto posted = std::chrono::steady_clock::now();
    // Queued, the lambda runs only when the event loop reaches it. taken marks when the post was
    // reached and handled marks when the click handler has returned, so the result is the total
    // time and then the wait in the queue alone. The locals captured by reference stay alive
    // because the loop below does not return until done is set.
    QMetaObject::invokeMethod(
        button,
        [&] {
          taken = std::chrono::steady_clock::now();
          button->click();
          handled = std::chrono::steady_clock::now();
          done = true;
        },
        Qt::QueuedConnection);
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return {std::chrono::duration<double>(handled - posted).count(),
            std::chrono::duration<double>(taken - posted).count()};
  }

  // The window's own event loop, as while the operator waits: QTest::qWait would sleep between
  // its passes, and the timers due meanwhile would be late.
  void RunFor(int ms) override {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // A 10 ms beat is enough here, since only done and the timeout end the loop; RunTimingStalls
  // uses 1 ms so that the gaps it measures are fine-grained.
  void Run(const std::function<bool()>& done, std::int64_t timeoutMs) override {
    Loop(done, timeoutMs, 10, {});
  }
  std::string RunNote() const override { return {}; }
  // A heartbeat of 1 ms: the gap between two beats is how long the UI thread was away.
  void RunTimingStalls(const std::function<bool()>& done, std::int64_t timeoutMs,
                       const std::function<void()>& everyTurn) override {
    Loop(done, timeoutMs, 1, everyTurn);
  }
  double LongestStallMs() const override { return static_cast<double>(maxGapNs_) / 1e6; }
  std::string StallNote() const override { return {}; }

  // Each call replaces the earlier watch. An empty callback, or no open window, only disconnects
  // it. The callback receives Memo1's last line, converted from wide characters to a UTF-8 string,
  // after every text change.
  void WatchLog(std::function<void(const std::string&)> onAppended) override {
    QObject::disconnect(watch_);
    if (!onAppended || !form_) return;
    LogMemo* memo = Memo();
    watch_ = QObject::connect(
        memo, &LogMemo::textChanged, memo, [memo, onAppended = std::move(onAppended)] {
          const MemoText& text = memo->Text();
          const std::wstring_view last = text.Line(text.LineCount() - 1);
          onAppended(QString::fromWCharArray(last.data(), static_cast<qsizetype>(last.size()))
                         .toStdString());
        });
  }

  std::vector<std::string> LogLines() override {
    std::vector<std::string> lines;
    const MemoText& text = Memo()->Text();
    // With an empty text this returns no lines, rather than a single empty line.
    if (text.Length() == 0) return lines;
    lines.reserve(text.LineCount());
    for (std::size_t i = 0; i < text.LineCount(); ++i) {
      const std::wstring_view line = text.Line(i);
      lines.push_back(
          QString::fromWCharArray(line.data(), static_cast<qsizetype>(line.size())).toStdString());
    }
    return lines;
  }

  std::size_t DroppedLines() override { return form_->LogQueue()->Dropped(); }
  std::size_t PendingLines() override { return form_->LogQueue()->Pending(); }

  // checkOut_ is a QPointer, so once the check-out window is destroyed it reads as null and both
  // counters return 0.
  bool OpenCheckOut(int row) override {
    checkOut_ = form_->OpenCheckOut(row);
    return checkOut_ != nullptr && QTest::qWaitForWindowExposed(checkOut_);
  }
  std::uint64_t CheckOutEvents() override {
    return checkOut_ ? checkOut_->Core().Switches().Summary().events : 0;
  }
  std::uint64_t CheckOutMapPaints() override { return checkOut_ ? checkOut_->Map()->Paints() : 0; }

 private:
  template <class Widget>
  Widget* Named(const std::string& name) const {
    return form_->findChild<Widget*>(QString::fromStdString(name));
  }
  LogMemo* Memo() const { return Named<LogMemo>("Memo1"); }

  // The event loop until done(): checked on every beat of a timer of beatMs and after each text
  // put into Memo1, so the loop ends with the line that completes it.
  void Loop(const std::function<bool()>& done, std::int64_t timeoutMs, int beatMs,
            const std::function<void()>& everyTurn) {
    QEventLoop loop;
    std::int64_t lastBeat = NowNs();
    // The gap is reset on every call, so LongestStallMs reports only the latest loop. The first
    // gap runs from setup to the first beat. For example, beats at 1, 2 and 40 ms give 38 ms.
    maxGapNs_ = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(beatMs);
    // Giving the loop as the context ends these connections when loop is destroyed on return.
    QObject::connect(&heartbeat, &QTimer::timeout, &loop, [&] {
      const std::int64_t now = NowNs();
      maxGapNs_ = std::max(maxGapNs_, now - lastBeat);
      lastBeat = now;
      if (everyTurn) everyTurn();
      if (done()) loop.quit();
    });
    QObject::connect(Memo(), &LogMemo::textChanged, &loop, [&] {
      if (done()) loop.quit();
    });
    // The single shot ends the loop even if done never becomes true.
    QTimer::singleShot(static_cast<int>(timeoutMs), &loop, &QEventLoop::quit);
    heartbeat.start();
    // If done already holds, the loop never runs and maxGapNs_ stays 0.
    if (!done()) loop.exec();
  }

  std::unique_ptr<TForm1> form_;
  QPointer<CheckOutWindow> checkOut_;
  QMetaObject::Connection watch_;
  std::int64_t maxGapNs_ = 0;
};

}  // namespace

std::unique_ptr<BenchWindow> MakeBenchWindow() {
  return std::make_unique<QtBenchWindow>();
}

}  // namespace window_bench
