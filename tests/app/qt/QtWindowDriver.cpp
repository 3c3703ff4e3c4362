// The window driver for the Qt window: QTest's mouse clicks and key strokes on the widgets the
// designer names, and the window's own QMessageBox answered by a click on its OK button.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <utility>

#include "QtTestApp.h"
#include "UiTimer.h"
#include "Unit1.h"
#include "WindowDriver.h"

namespace window_test {
namespace {

// Polls for the application's modal box, reads it and clicks its OK button.
class QtBoxAnswer : public BoxAnswer {
 public:
  QtBoxAnswer() : seen_(std::make_shared<SeenBox>()) {
    auto* poll = new QTimer(&QtTestApp());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen = seen_] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      seen->seen = true;
      seen->title = box->windowTitle().toStdString();
      seen->text = box->text().toStdString();
      seen->errorIcon = box->icon() == QMessageBox::Critical;
      poll->stop();
      poll->deleteLater();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll->start(10);
  }
  // The box runs its own event loop inside the click that shows it, so it has been answered
  // by the time that click returns; the wait covers a box that comes later.
  SeenBox Result() override {
    ProcessEventsUntil([seen = seen_] { return seen->seen; });
    return *seen_;
  }

 private:
  std::shared_ptr<SeenBox> seen_;
};

class QtWindowDriver : public WindowDriver {
 public:
  QtWindowDriver() { QtTestApp(); }
  ~QtWindowDriver() override { Close(); }

  void Open(TForm1Options options, bool realBoxes) override {
    if (realBoxes) {
      options.errorBox = [this](const std::string& t) {
        TForm1::ShowErrorBox(form_.get(), QString::fromLocal8Bit(t));
      };
      options.errorReport = [this](const std::string& t) {
        TForm1::ShowDefaultErrorReport(form_.get(), QString::fromLocal8Bit(t));
      };
    }
    form_ = std::make_unique<TForm1>(std::move(options));
    form_->FormCreate();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }

  void Close() override {
    if (form_) form_->close();
    form_.reset();
  }

  void Click(const std::string& button) override {
    QWidget* widget = Named<QWidget>(button);
    ASSERT_NE(widget, nullptr) << button;
    QTest::mouseClick(widget, Qt::LeftButton);
  }

  // Replaces the field's text by typing, as the operator would.
  void Type(const std::string& edit, const std::string& text) override {
    auto* field = Named<QLineEdit>(edit);
    ASSERT_NE(field, nullptr) << edit;
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, QString::fromStdString(text));
    ASSERT_EQ(field->text().toStdString(), text);
  }

  std::string TextOf(const std::string& control) override {
    QWidget* widget = Named<QWidget>(control);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
      return memo->toPlainText().toStdString();
    if (widget != nullptr) return widget->property("text").toString().toStdString();
    ADD_FAILURE() << "no control " << control;
    return {};
  }

  std::vector<std::string> BoardLines() override {
    std::vector<std::string> lines;
    QListWidget* list = List();
    for (int i = 0; list != nullptr && i < list->count(); ++i)
      lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }

  void ClickBoard(int row) override {
    QListWidget* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->item(row), nullptr) << row;
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }

  int SelectedBoard() override { return form_->SelectedIndex(); }

  std::vector<std::string> LogLines() override {
    form_->DrainLogNow();
    const QString text = QString::fromStdString(TextOf("Memo1"));
    std::vector<std::string> lines;
    if (!text.isEmpty()) {
      for (const QString& l : text.split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
    }
    return lines;
  }

  std::unique_ptr<BoxAnswer> AnswerNextBox() override { return std::make_unique<QtBoxAnswer>(); }
  std::string BoxTitle() override {
    return QGuiApplication::applicationDisplayName().toStdString();
  }

  bool LedTimerEnabled() override { return Timer() != nullptr && Timer()->Enabled(); }
  bool LedTimerActive() override { return Timer() != nullptr && Timer()->Active(); }
  int LedTimerInterval() override { return Timer() != nullptr ? Timer()->Interval() : -1; }

  bool PumpUntil(const std::function<bool()>& done, int timeoutMs) override {
    return ProcessEventsUntil(done, timeoutMs);
  }
  void PumpFor(int ms) override {
    QElapsedTimer clock;
    clock.start();
    ProcessEventsUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
  }

 private:
  template <class Widget>
  Widget* Named(const std::string& name) const {
    return form_->findChild<Widget*>(QString::fromStdString(name));
  }
  QListWidget* List() const { return Named<QListWidget>("ListBox1"); }
  UiTimer* Timer() const {
    auto* timer = form_->findChild<UiTimer*>(QStringLiteral("Timer3"));
    EXPECT_NE(timer, nullptr);
    return timer;
  }

  std::unique_ptr<TForm1> form_;
};

}  // namespace

std::unique_ptr<WindowDriver> MakeWindowDriver() {
  return std::make_unique<QtWindowDriver>();
}

}  // namespace window_test
