// Counts the work the GUI thread hands to thread pools, the toolkit's own included: a fill of a
// large area (or an antialiased shape of many rows) that Qt's raster engine splits over the
// global thread pool, the caller waiting for the pool's threads; and jobs started on pools. A
// test binary that links pool_handoffs.cpp (halvo_count_pool_handoffs in CMake) defines
// QThreadPool::start(std::function<void()>, int) itself; Qt's libraries then call it, and it
// counts the call and passes it on to Qt's. Linux only.
#pragma once

namespace halvo::test {

struct PoolHandoffs {
  int toolkitFills = 0;        // parts of fills the raster engine handed to the global pool
  int toolkitFillsOffGui = 0;  // the same, from painting on other threads (workers' own)
  int globalJobs = 0;          // other jobs started on QThreadPool::globalInstance()
  int otherJobs = 0;           // jobs started on any other pool
};

// What the GUI thread handed over since the program started (and the toolkit's fills from other
// threads).
PoolHandoffs poolHandoffs();

// Whether the count is live in this binary (the definition above is the one the toolkit calls).
bool poolHandoffsCounted();

}  // namespace halvo::test
