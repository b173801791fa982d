// A strip that shows part of a wider child and scrolls it sideways only
// while one of its two arrow buttons is pressed.
#pragma once

#include <QWidget>

class QToolButton;

class PageScroller : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kArrowWidth = 12;
  static constexpr int kStep = 12;

  explicit PageScroller(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* content() const;
  void scroll_by(int pixels);
  void update_arrows();

  QToolButton* left_;
  QToolButton* right_;
  int offset_ = 0;
};
