#include "host/core/engine_options.h"

#include <cstring>

namespace halvo::host {

int32_t altRendererOption(const char* value) {
  constexpr size_t kBufferSize = 8;
  if (!value || std::strlen(value) >= kBufferSize) return 0;
  return value[0] == '1' ? 2 : 0;
}

}  // namespace halvo::host
