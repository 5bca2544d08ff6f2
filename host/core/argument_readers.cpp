#include "host/core/argument_readers.h"

namespace halvo::host {

namespace {
const channel::Value* lookup(const channel::Map* map, std::string_view key) {
  return map ? map->find(key) : nullptr;
}
}  // namespace

bool ReadBoolArg(const channel::Map* map, std::string_view key, bool fallback) {
  const channel::Value* v = lookup(map, key);
  return v && v->isBool() ? v->asBool() : fallback;
}

double ReadDoubleArg(const channel::Map* map, std::string_view key, double fallback) {
  const channel::Value* v = lookup(map, key);
  return v ? v->toDouble(fallback) : fallback;
}

std::string ReadStringArg(const channel::Map* map, std::string_view key) {
  const channel::Value* v = lookup(map, key);
  const std::string* text = v ? v->stringIf() : nullptr;
  return text ? *text : std::string();
}

const channel::List* ReadListArg(const channel::Map* map, std::string_view key) {
  const channel::Value* v = lookup(map, key);
  return v ? v->listIf() : nullptr;
}

std::vector<std::string> ReadStringListArg(const channel::Map* map, std::string_view key) {
  std::vector<std::string> texts;
  if (const channel::List* list = ReadListArg(map, key)) {
    for (const channel::Value& entry : *list) {
      if (const std::string* text = entry.stringIf()) texts.push_back(*text);
    }
  }
  return texts;
}

}  // namespace halvo::host
