#include "desktop/services/desktop_bus.h"

#include "design/field_drafts.h"

namespace halvo {

DesktopBus::DesktopBus(QObject* parent) : RecordsWritten(parent) {}

void DesktopBus::recordsWritten(RecordKind kind, const QObject* by) {
  const QObject* outer = writer_;
  writer_ = by;
  switch (kind) {
    case RecordKind::Diary:
      bumpDiary();
      break;
    case RecordKind::Todo:
      bumpTodo();
      break;
    case RecordKind::Ledger:
      bumpLedger();
      break;
    case RecordKind::Letters:
      bumpLetters();
      break;
  }
  writer_ = outer;
}

void DesktopBus::bumpDiary() {
  ++diaryRevision_;
  emit changed();
}

void DesktopBus::bumpTodo() {
  ++todoRevision_;
  emit changed();
}

void DesktopBus::bumpLedger() {
  ++ledgerRevision_;
  emit changed();
}

void DesktopBus::bumpLetters() {
  ++lettersRevision_;
  emit changed();
}

void DesktopBus::forgetFieldDrafts() {
  qDeleteAll(fieldDrafts_);
  fieldDrafts_.clear();
  draftsUser_.clear();
}

design::FieldDrafts* DesktopBus::fieldDrafts(const QString& user, const QString& module) {
  if (user != draftsUser_) {
    forgetFieldDrafts();
    draftsUser_ = user;
  }
  design::FieldDrafts*& drafts = fieldDrafts_[module];
  if (!drafts) drafts = new design::FieldDrafts(this);
  return drafts;
}

namespace {

// Made on first use and kept for the whole process (never destroyed, so no listener outlives it).
struct Requests {
  DesktopRequest<QString> module;
  DesktopRequest<int> awareness;
  DesktopRequest<int> morph;
  int awarenessCounter = 0;
  int morphCounter = 0;
};

Requests& requests() {
  static auto* r = new Requests;
  return *r;
}

bool take(DesktopRequest<int>& request) {
  if (!request.value()) return false;
  request.set(std::nullopt);
  return true;
}

}  // namespace

DesktopRequest<QString>& desktopModuleRequest() { return requests().module; }
DesktopRequest<int>& desktopAwarenessRequest() { return requests().awareness; }
DesktopRequest<int>& desktopMorphRequest() { return requests().morph; }

void requestDesktopModule(const QString& id) { requests().module.set(id); }

void requestDesktopAwareness() {
  Requests& r = requests();
  r.awareness.set(++r.awarenessCounter);
}

void requestDesktopMorph() {
  Requests& r = requests();
  r.morph.set(++r.morphCounter);
}

bool takeDesktopAwareness() { return take(requests().awareness); }
bool takeDesktopMorph() { return take(requests().morph); }

void resetDesktopRequests() {
  Requests& r = requests();
  r.module.set(std::nullopt);
  r.awareness.set(std::nullopt);
  r.morph.set(std::nullopt);
  r.awarenessCounter = 0;
  r.morphCounter = 0;
}

}  // namespace halvo
