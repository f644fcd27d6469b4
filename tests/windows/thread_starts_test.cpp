// The test programs' ending waits for the threads they started: none is still being set up
// when AwaitThreadStarts returns, whatever state the others are in.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "tests/main/thread_starts.h"

namespace {

// The threads the loader has started, by id, as its thread-start callback reports them.
SRWLOCK startedLock = SRWLOCK_INIT;
std::set<DWORD> startedThreads;

bool HasStarted(DWORD thread) {
    AcquireSRWLockShared(&startedLock);
    const bool started = startedThreads.count(thread) != 0;
    ReleaseSRWLockShared(&startedLock);
    return started;
}

void NTAPI NoteStart(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH) return;
    AcquireSRWLockExclusive(&startedLock);
    startedThreads.insert(GetCurrentThreadId());
    ReleaseSRWLockExclusive(&startedLock);
}

__attribute__((section(".CRT$XLX"), used)) PIMAGE_TLS_CALLBACK noteStartCallback = NoteStart;

DWORD WINAPI WaitFor(LPVOID event) { return WaitForSingleObject(event, INFINITE); }

DWORD WINAPI Resume(LPVOID thread) { return ResumeThread(thread) == static_cast<DWORD>(-1); }

DWORD WINAPI Return(LPVOID) { return 0; }

TEST(ThreadStarts, AwaitsAThreadStillToStartBesideRunningAndEndedOnes) {
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    const HANDLE ended = CreateThread(nullptr, 0, Return, nullptr, 0, nullptr);
    ASSERT_NE(ended, nullptr);
    ASSERT_EQ(WaitForSingleObject(ended, INFINITE), WAIT_OBJECT_0);
    const HANDLE waiting = CreateThread(nullptr, 0, WaitFor, release, 0, nullptr);
    ASSERT_NE(waiting, nullptr);
    // The last thread starts only once another new thread has run and let it go: when the
    // wait returns straight away, neither has begun.
    DWORD last = 0;
    const HANDLE suspended = CreateThread(nullptr, 0, WaitFor, release, CREATE_SUSPENDED, &last);
    ASSERT_NE(suspended, nullptr);
    const HANDLE resumer = CreateThread(nullptr, 0, Resume, suspended, 0, nullptr);
    ASSERT_NE(resumer, nullptr);

    AwaitThreadStarts();
    EXPECT_TRUE(HasStarted(last));

    SetEvent(release);
    for (const HANDLE thread : {waiting, suspended, resumer}) {
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        DWORD status = 1;
        EXPECT_TRUE(GetExitCodeThread(thread, &status));
        EXPECT_EQ(status, 0u);
        CloseHandle(thread);
    }
    CloseHandle(ended);
    CloseHandle(release);
}

}  // namespace
