// Waiting, at a test program's end, until every thread it started has begun to run.
//
// GoogleTest's Windows port starts a thread of its own the first time a thread uses its
// per-thread records (a SCOPED_TRACE, a failed check), to watch that thread end. Wine kills the
// whole process with SIGSEGV (status 139, after the tests have passed) when the process ends while
// one of its threads is still being set up, before it runs any of the program's code; on a busy
// machine a run of one short test ends that soon. Elsewhere nothing needs to wait.
#pragma once

#ifdef _WIN32
// Returns once every thread this process started since its start-up has begun running, and every
// one that is ending has gone, or after ten seconds at most.
void AwaitThreadStarts();
#else
inline void AwaitThreadStarts() {}
#endif
