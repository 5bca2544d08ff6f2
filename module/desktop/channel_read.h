// Reading loosely typed channel values on the app side: texts in their text form, numbers only
// when they are numbers. A missing map or key is simply absent; nothing here throws.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

#include "channel/value.h"

namespace halvo {

// The text form of a value: texts as they are, integers in decimal, reals in their shortest
// form, bools as "true"/"false"; "" for null, a missing value, lists and maps.
QString channelText(const channel::Value* value);
QString channelText(const channel::Map* map, std::string_view key);
// Any number (int32, int64, double) as a real; none for every other kind or a missing key.
std::optional<double> channelNumber(const channel::Map* map, std::string_view key);

channel::Value toChannel(const QString& text);

}  // namespace halvo
