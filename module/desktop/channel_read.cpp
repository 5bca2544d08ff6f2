#include "desktop/channel_read.h"

namespace halvo {

QString channelText(const channel::Value* value) {
  if (!value) return {};
  switch (value->kind()) {
    case channel::Kind::String:
      return QString::fromStdString(value->asString());
    case channel::Kind::Int32:
      return QString::number(value->asInt32());
    case channel::Kind::Int64:
      return QString::number(value->asInt64());
    case channel::Kind::Double:
      return QString::number(value->asDouble(), 'g', 17);
    case channel::Kind::Bool:
      return value->asBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
      return {};
  }
}

QString channelText(const channel::Map* map, std::string_view key) {
  return channelText(map ? map->find(key) : nullptr);
}

std::optional<double> channelNumber(const channel::Map* map, std::string_view key) {
  const channel::Value* value = map ? map->find(key) : nullptr;
  if (!value || !value->isNumber()) return std::nullopt;
  return value->toDouble(0);
}

channel::Value toChannel(const QString& text) { return channel::Value(text.toStdString()); }

}  // namespace halvo
