// The few pieces of the Microsoft C and C++ runtimes that the WebView2 static loader
// (built with MSVC) calls and that MinGW's runtime does not have: the stack-cookie check,
// the control-flow-guard call dispatch (here a plain indirect call), thread-safe static
// initialisation, and its operator new/delete and libc++ abort entries, under their MSVC
// names.

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

// The stack cookie, its check (MSVC passes the cookie in rcx and expects rax kept), the
// guard dispatch (target in rax), the MSVC-named allocation entries and std::nothrow, and
// the per-thread epoch of initialised statics, which lives in the TLS section because the
// loader reads it through _tls_index.
asm(R"(
    .data
    .globl __security_cookie
    .p2align 3
__security_cookie:
    .quad 0x00002B992DDFA232
    .globl __guard_dispatch_icall_fptr
    .p2align 3
__guard_dispatch_icall_fptr:
    .quad quenlark_guard_dispatch_icall
    .text
    .globl __security_check_cookie
__security_check_cookie:
    cmpq __security_cookie(%rip), %rcx
    jne 1f
    ret
1:  ud2
quenlark_guard_dispatch_icall:
    jmp *%rax
    .globl "??2@YAPEAX_KAEBUnothrow_t@std@@@Z"
"??2@YAPEAX_KAEBUnothrow_t@std@@@Z":
    jmp quenlark_msvc_new_nothrow
    .globl "??3@YAXPEAX_K@Z"
"??3@YAXPEAX_K@Z":
    jmp quenlark_msvc_delete_sized
    .globl "?__libcpp_verbose_abort@__Cr@std@@YAXPEBDZZ"
"?__libcpp_verbose_abort@__Cr@std@@YAXPEBDZZ":
    jmp abort
    .section .rdata,"dr"
    .globl "?nothrow@std@@3Unothrow_t@1@B"
"?nothrow@std@@3Unothrow_t@1@B":
    .byte 0
    .section .tls$,"w"
    .globl _Init_thread_epoch
    .p2align 2
_Init_thread_epoch:
    .long 0x80000000
    .text
)");

namespace {

// The MSVC protocol: a guard is 0 before initialisation, -1 while one thread initialises,
// and an epoch number after. This thread's epoch stays at its lowest, so every later use
// of an initialised static takes the header's quick path under the lock.
constexpr int kUninitialised = 0;
constexpr int kBeingInitialised = -1;
SRWLOCK g_lock = SRWLOCK_INIT;
CONDITION_VARIABLE g_initialised = CONDITION_VARIABLE_INIT;
int g_epoch = INT_MIN;

}  // namespace

extern "C" {

void _Init_thread_header(int* guard) {
    AcquireSRWLockExclusive(&g_lock);
    if (*guard == kUninitialised) {
        *guard = kBeingInitialised;
    } else {
        while (*guard == kBeingInitialised)
            SleepConditionVariableSRW(&g_initialised, &g_lock, INFINITE, 0);
    }
    ReleaseSRWLockExclusive(&g_lock);
}

void _Init_thread_footer(int* guard) {
    AcquireSRWLockExclusive(&g_lock);
    *guard = ++g_epoch;
    ReleaseSRWLockExclusive(&g_lock);
    WakeAllConditionVariable(&g_initialised);
}

void* quenlark_msvc_new_nothrow(std::size_t size, const void*) {
    return std::malloc(size != 0 ? size : 1);
}

void quenlark_msvc_delete_sized(void* block, std::size_t) { std::free(block); }

}  // extern "C"

extern "C" std::uintptr_t __security_cookie;

namespace {

// Each process gets its own cookie before any of the loader's code runs, made as the MSVC
// runtime makes it (from the time, the process, the thread and a counter; 48 bits).
[[gnu::constructor]] void vary_security_cookie() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    std::uintptr_t cookie = (std::uintptr_t{now.dwHighDateTime} << 32) ^ now.dwLowDateTime;
    cookie ^= GetCurrentThreadId() ^ (std::uintptr_t{GetCurrentProcessId()} << 16);
    cookie ^= (static_cast<std::uintptr_t>(counter.QuadPart) << 32) ^
              static_cast<std::uintptr_t>(counter.QuadPart);
    cookie ^= reinterpret_cast<std::uintptr_t>(&cookie);
    cookie &= 0x0000FFFFFFFFFFFF;
    if (cookie != 0) __security_cookie = cookie;
}

}  // namespace
