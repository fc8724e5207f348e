// The main of every test binary on Windows. Under Wine an unhandled exception (an access
// violation, say) ends the process with status 0 or 5 at random, so a test binary that crashed
// could pass: the filter names the running test and ends the process with status 0xC5 itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

namespace {

constexpr unsigned kCrashStatus = 0xC5;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "CRASH in %s.%s: exception 0x%08lx at %p\n",
                 test != nullptr ? test->test_suite_name() : "-",
                 test != nullptr ? test->name() : "-", record->ExceptionCode,
                 record->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kCrashStatus);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
    SetUnhandledExceptionFilter(OnUnhandledException);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
