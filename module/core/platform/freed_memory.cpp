#include "core/platform/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace halvo {

namespace {
int returns = 0;
}

void returnFreedMemory() {
  ++returns;
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

int freedMemoryReturns() { return returns; }

}  // namespace halvo
