// Argument readers shared by the plug-ins. As on the desktop channel, arguments come only from
// a map, and an absent key or a value of the wrong kind reads as the default.
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

#include "channel/method_call.h"

namespace halvo::engine {

inline QString textArgument(const channel::MethodCall& call, std::string_view key) {
  const channel::Map* map = call.argumentsMap();
  const channel::Value* value = map ? map->find(key) : nullptr;
  const std::string* text = value ? value->stringIf() : nullptr;
  return text ? QString::fromStdString(*text) : QString();
}

// The texts of a list argument; entries that are not texts are skipped.
inline QStringList textListOf(const channel::Value* value) {
  QStringList texts;
  const channel::List* list = value ? value->listIf() : nullptr;
  if (!list) return texts;
  for (const auto& item : *list) {
    if (const std::string* text = item.stringIf()) texts << QString::fromStdString(*text);
  }
  return texts;
}

}  // namespace halvo::engine
