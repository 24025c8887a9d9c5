// Stands in for the system's fsync when loaded before the C library, so that
// the benchmark can time the same run without putting the output on stable
// storage, and tell what that costs.
extern "C" int fsync(int /*fd*/) { return 0; }
