// "语境分析" (a link or text in, its analysis out, with the earlier analyses) and "分析结果"
// (one analysis, a conversation about it, and settling it into the knowledge base).
#pragma once

#include <QPointer>

#include "features/reflection/context_state.h"

#include <QScrollArea>

namespace halvo::design {
class GlowButton;
}

namespace halvo::reflection {

class ContextParsePage : public ScaffoldPage {
  Q_OBJECT
public:
  explicit ContextParsePage(QWidget* parent = nullptr);
  ContextParseState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* platformChip(const QString& label);
  QWidget* historyRow(const HistoryItem& item);
  ContextParseState* state_;
  QPointer<KeyedSlot> chips_;
  QPointer<KeyedSlot> history_;
  QPointer<design::GlowButton> parse_;
};

class ContextDetailPage : public ScaffoldPage {
  Q_OBJECT
public:
  explicit ContextDetailPage(QString contextId, QWidget* parent = nullptr);
  ContextDetailState* state() const { return state_; }
  QScrollArea* conversation() const;
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* bubble(const ChatMsg& message);
  QWidget* pointRow(const QString& text);
  void toBottom();
  ContextDetailState* state_;
  QString frameKey_;
  QPointer<QScrollArea> conversation_;
  QPointer<KeyedSlot> card_;
  QPointer<KeyedSlot> messages_;
  QPointer<KeyedSlot> sendLabel_;
};

}  // namespace halvo::reflection
