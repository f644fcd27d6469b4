// On Windows: waits until every thread the test program started is running, counted by a
// thread-start callback against the system's list of the process's threads.
#include <windows.h>
#include <tlhelp32.h>

#include "thread_starts.h"

namespace {

// Threads that have begun running, and threads that have ended, as the loader reports them.
volatile LONG started = 0;
volatile LONG ended = 0;

// The loader calls this in each new thread before the thread's own code, once the system has
// set the thread up, and again as the thread ends.
void NTAPI NoteThread(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) InterlockedIncrement(&started);
    if (reason == DLL_THREAD_DETACH) InterlockedIncrement(&ended);
}

// The process's threads, the calling one included, as the system lists them: a thread is listed
// from its creation until it has ended. 0 when the list cannot be had.
LONG ThreadsOfThisProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    const DWORD process = GetCurrentProcessId();
    LONG count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// Threads the system or the runtime had started before main(), such as Windows's own loader
// threads, which need not run the start callback; only threads started later are waited for.
struct Baseline {
    LONG threads = ThreadsOfThisProcess();
    LONG running = started - ended;
};
const Baseline baseline;

// mingw-w64's runtime gathers the callbacks in the .CRT$XL* sections into the executable's
// thread-start list, which the loader calls in every thread.
__attribute__((section(".CRT$XLW"), used)) PIMAGE_TLS_CALLBACK noteThreadCallback = NoteThread;

}  // namespace

void AwaitThreadStarts() {
    // A thread that is listed but not yet counted as running is still being set up, or has
    // ended and is still going; neither takes long. One that never runs the callback (created
    // to skip it, as some of Windows's own pool threads are) would be waited for until it ends,
    // so the wait gives up after ten seconds: the tests' status stands either way.
    const ULONGLONG giveUp = GetTickCount64() + 10000;
    while (ThreadsOfThisProcess() - baseline.threads > (started - ended) - baseline.running &&
           GetTickCount64() < giveUp) {
        Sleep(1);
    }
}
