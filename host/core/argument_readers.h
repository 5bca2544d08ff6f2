// Readers for the argument map of a desktop-channel method. A missing key or a value of the
// wrong kind gives the default: no method fails on a bad argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "channel/value.h"

namespace halvo::host {

bool ReadBoolArg(const channel::Map* map, std::string_view key, bool fallback);
// Doubles as they are; 32- and 64-bit integers converted.
double ReadDoubleArg(const channel::Map* map, std::string_view key, double fallback);
// UTF-8 text; empty for anything that is not text.
std::string ReadStringArg(const channel::Map* map, std::string_view key);
// The list under `key`, or null when it is absent or not a list.
const channel::List* ReadListArg(const channel::Map* map, std::string_view key);
// The text entries of the list under `key`; other entries are skipped.
std::vector<std::string> ReadStringListArg(const channel::Map* map, std::string_view key);

}  // namespace halvo::host
