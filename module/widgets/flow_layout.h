// A layout that places its items left to right and wraps onto as many lines as the width
// needs (chips, tags). Heights follow the width, so it works inside scrolling columns.
#pragma once

#include <QLayout>
#include <QList>

namespace halvo {

class FlowLayout : public QLayout {
public:
  explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 8, int vSpacing = 8);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  // How many lines the items take at `width`.
  int lineCount(int width) const;

private:
  int place(const QRect& rect, bool apply, int* lines = nullptr) const;

  QList<QLayoutItem*> items_;
  int h_;
  int v_;
};

}  // namespace halvo
