// The main of every test binary on Windows. Under Wine an unhandled exception (an access
// violation, say) ends the process with status 0 or 5 at random, so a test binary that crashed
// could pass: the filter names the running test and ends the process with status 0xC5 itself.
#include <gtest/gtest.h>

#include <cstdio>

#include "win32_api.h"

namespace {

constexpr unsigned kCrashStatus = 0xC5;

// The first fields of EXCEPTION_RECORD, and the record's place in EXCEPTION_POINTERS.
struct ExceptionRecord {
    unsigned long code;
    unsigned long flags;
    ExceptionRecord* next;
    void* address;
};
struct ExceptionPointers {
    ExceptionRecord* record;
    void* context;
};

long OnUnhandledException(void* pointers) {
    const ExceptionRecord* record = static_cast<ExceptionPointers*>(pointers)->record;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "CRASH in %s.%s: exception 0x%08lx at %p\n",
                 test != nullptr ? test->test_suite_name() : "-",
                 test != nullptr ? test->name() : "-", record->code, record->address);
    std::fflush(stderr);
    win32::TerminateProcess(win32::GetCurrentProcess(), kCrashStatus);
    return win32::kExceptionExecuteHandler;
}

}  // namespace

int main(int argc, char** argv) {
    win32::SetUnhandledExceptionFilter(OnUnhandledException);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
