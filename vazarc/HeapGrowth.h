#pragma once
// How the C library's heaps grow while the archive's handlers read their directories.

namespace vaz::cli {

// Lets every heap of the process (one per thread that allocates) grow by several MiB at a
// time instead of a page at a time: a handler parsing 20,000 entries on a thread of its own
// otherwise asks the system for more memory some thousand times, and each such call holds
// up the page faults of all the other threads. Untouched memory costs nothing resident. Set
// by the program, never by the engine, whose callers own their process's heap settings.
void GrowHeapsInLargeSteps();

}  // namespace vaz::cli
