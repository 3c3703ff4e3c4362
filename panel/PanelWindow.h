// The panel window: attaches to a running console's endpoint (the one given, or the newest),
// shows one card per board, sends what is done on the cards, and attaches again when the
// console goes away and another starts.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PanelClient.h"

class BoardCard;
class QLabel;
class QSocketNotifier;
class QTimer;
class QVBoxLayout;

class PanelWindow : public QMainWindow {
  Q_OBJECT
 public:
  // endpoint: a fixed endpoint path, or empty for the newest running console.
  explicit PanelWindow(std::string endpoint, QWidget* parent = nullptr);
  ~PanelWindow() override;

  // Tries to attach now (the window also tries every kRetryMs by itself).
  void TryAttach();
  bool Attached() const { return client_.Connected() && client_.HasRack(); }
  const PanelClient& Client() const { return client_; }
  const std::vector<BoardCard*>& Cards() const { return cards_; }
  QString StatusText() const;

  static constexpr int kRetryMs = 500;

 private:
  void Readable();
  void Detached(const QString& why);
  void ShowRack();
  void RebuildCards();
  void SendRequest(PanelRequest request);

  std::string endpoint_;
  PanelClient client_;
  std::uint64_t shownChanges_ = 0;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* retry_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* cardArea_ = nullptr;
  QVBoxLayout* cardLayout_ = nullptr;
  QLabel* placeholder_ = nullptr;
  std::vector<BoardCard*> cards_;
};
