/*
 * Shifts one wide child behind a narrower strip. The arrows call scroll_by, which moves the child
 * and keeps offset_ as the number of pixels hidden on the left; update_arrows then shows an arrow
 * only where something is hidden.
 */
#include "ui/page_scroller.h"

#include <QToolButton>
#include <algorithm>

namespace {

QToolButton* make_arrow(QWidget* parent, Qt::ArrowType direction) {
  auto* arrow = new QToolButton(parent);
  arrow->setArrowType(direction);
  // Holding an arrow down keeps scrolling.
  arrow->setAutoRepeat(true);
  arrow->setFocusPolicy(Qt::NoFocus);
  return arrow;
}

}  // namespace

PageScroller::PageScroller(QWidget* parent)
    : QWidget(parent),
      left_(make_arrow(this, Qt::LeftArrow)),
      right_(make_arrow(this, Qt::RightArrow)) {
  // A plain QWidget subclass needs this to paint a style sheet's background.
  setAttribute(Qt::WA_StyledBackground);
  connect(left_, &QToolButton::clicked, this, [this] { scroll_by(-kStep); });
  connect(right_, &QToolButton::clicked, this, [this] { scroll_by(kStep); });
}

QWidget* PageScroller::content() const {
  // The content is the first direct child that is not an arrow; there may be none yet.
  for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child != left_ && child != right_) return child;
  }
  return nullptr;
}

void PageScroller::scroll_by(int pixels) {
  QWidget* inner = content();
  if (!inner) return;
  // With a child 300 wide in a strip of 200, offset_ stays within 0 to 100: a step from 96 gives
  // 100, not 108.
  offset_ = std::clamp(offset_ + pixels, 0, std::max(0, inner->width() - width()));
  inner->move(-offset_, 0);
  update_arrows();
}

void PageScroller::update_arrows() {
  const QWidget* inner = content();
  const int hidden_right = inner ? inner->width() - width() - offset_ : 0;
  left_->setGeometry(0, 0, kArrowWidth, height());
  right_->setGeometry(width() - kArrowWidth, 0, kArrowWidth, height());
  left_->setVisible(offset_ > 0);
  right_->setVisible(hidden_right > 0);
  // A child added after the arrows would otherwise cover them.
  left_->raise();
  right_->raise();
}

void PageScroller::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update_arrows();
}

void PageScroller::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  update_arrows();
}
