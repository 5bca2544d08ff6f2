// Small layout helpers the gallery's catalogues share: a column, a row and a grid of views.
#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QList>
#include <QVBoxLayout>
#include <QWidget>

namespace halvo::gallery {

inline QWidget* column(const QList<QWidget*>& items, int spacing = 12) {
  auto* host = new QWidget;
  auto* l = new QVBoxLayout(host);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (QWidget* w : items) l->addWidget(w);
  l->addStretch(1);
  return host;
}

inline QWidget* row(const QList<QWidget*>& items, int spacing = 12) {
  auto* host = new QWidget;
  auto* l = new QHBoxLayout(host);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (QWidget* w : items) l->addWidget(w, 0, Qt::AlignVCenter);
  l->addStretch(1);
  return host;
}

inline QWidget* grid(const QList<QWidget*>& items, int columns, int spacing = 10) {
  auto* host = new QWidget;
  auto* g = new QGridLayout(host);
  g->setContentsMargins(0, 0, 0, 0);
  g->setSpacing(spacing);
  for (int i = 0; i < items.size(); ++i) g->addWidget(items[i], i / columns, i % columns, Qt::AlignCenter);
  return host;
}

}  // namespace halvo::gallery
