// Hands the heap's freed pages back to the system. The C library keeps memory freed by a large
// view (the full window and its pages) for later allocations; a program that then sits for hours
// as a small ball would hold it all that time.
#pragma once

namespace halvo {

// Returns what the heap holds free to the system where the C library can (glibc); elsewhere it
// does nothing. Costs a walk of the heap: call it after a large view went, not per frame.
void returnFreedMemory();
// How many times returnFreedMemory ran, for tests.
int freedMemoryReturns();

}  // namespace halvo
