// The panel window: a Qt view over PanelSession, which attaches to a running console's
// endpoint (the one given, or the newest); one card per board, what is done on the cards sent,
// attached again when the console goes away and another starts.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PanelSession.h"

class CardView;
class QComboBox;
class QLabel;
class QScrollArea;
class QSocketNotifier;
class QTimer;
class QVBoxLayout;

class PanelWindow final : public QMainWindow, private PanelView {
  Q_OBJECT
 public:
  // endpoint: a fixed endpoint path, or empty for the newest running console.
  explicit PanelWindow(std::string endpoint, QWidget* parent = nullptr);
  ~PanelWindow() override;

  // Tries to attach now (the window also tries every kRetryMs by itself).
  void TryAttach();
  bool Attached() const { return session_.Attached(); }
  const PanelSession& Session() const { return session_; }
  const PanelClient& Client() const { return session_.Client(); }
  const std::vector<CardView*>& Cards() const { return cards_; }
  QString StatusText() const;

  // The board list, which jumps to a board's card.
  QComboBox* BoardList() const { return boardList_; }
  // Scrolls the card of the board at index into view.
  void ShowCard(int index);

  static constexpr int kRetryMs = PanelSession::kRetryMs;

 protected:
  // Once shown (where -geometry or the window system put it), moved onto a screen when it is
  // (partly) off every one.
  void showEvent(QShowEvent* event) override;

 private:
  void KeepOnScreen();
  void Readable();
  void Show(PanelSessionChange change);
  // What a change of the session shows (PanelView).
  void Detached() override;
  void ShowStatus() override;
  void ShowStates() override;
  void RebuildCards() override;

  PanelSession session_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* retry_ = nullptr;
  QLabel* status_ = nullptr;
  QComboBox* boardList_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* cardArea_ = nullptr;
  QVBoxLayout* cardLayout_ = nullptr;
  QLabel* placeholder_ = nullptr;
  std::vector<CardView*> cards_;
};
