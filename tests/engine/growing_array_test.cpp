// The growing arrays of a run's lists: contents kept as they grow past the size at which they
// are mapped on their own, and a large array's memory given back to the system once released.
#include "growing_array.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>

using platform::kMappedBlockBytes;

namespace {

// The resident memory of the process, in bytes; -1 where /proc does not tell it.
long ResidentBytes() {
#ifdef _WIN32
    return -1;
#else
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
#endif
}

TEST(GrowingArray, KeepsItsValuesAsItGrowsPastTheMappedSize) {
    GrowingArray<int> values;
    const int count = static_cast<int>(4 * kMappedBlockBytes / sizeof(int));
    for (int i = 0; i < count; ++i) ASSERT_TRUE(values.Append(i));
    ASSERT_EQ(values.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(values[static_cast<std::size_t>(i)], i) << i;
}

TEST(GrowingArray, ALargeArrayGivesItsMemoryBackOnceReleased) {
    // Below the size up to which the C library raises its own threshold for mapping a block,
    // and grown step by step as a list grows: freed, such a block would stay in its heap.
    constexpr std::size_t kBytes = 16u << 20;
    if (ResidentBytes() < 0) GTEST_SKIP() << "the resident size cannot be read here";
    for (int round = 0; round < 3; ++round) {  // again and again, as a dialog runs
        GrowingArray<char> bytes;
        for (std::size_t size = 64; size < kBytes; size += size / 2)
            ASSERT_TRUE(bytes.Resize(size));
        ASSERT_TRUE(bytes.Fill(kBytes, 'x'));
        const long filled = ResidentBytes();
        bytes.Release(0);
        const long released = ResidentBytes();
        EXPECT_GT(filled - released, static_cast<long>(kBytes / 2)) << round;
    }
}

}  // namespace
