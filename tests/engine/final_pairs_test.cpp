// The published count of final items: a waiter wakes for the items it awaits and for the end.
#include "final_pairs.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(FinalPairs, AWaiterWakesOnceItsItemIsPublished) {
    FinalPairs final;
    final.Publish(2);
    EXPECT_EQ(final.Await(1), 2);  // already final: no wait
    int seen = 0;
    std::thread waiter([&] { seen = final.Await(4); });
    final.Publish(4);  // still not item 4
    final.Publish(7);
    waiter.join();
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(final.Complete());
}

TEST(FinalPairs, TheEndWakesAWaiterEvenWhenTheCountStaysTheSame) {
    FinalPairs final;
    final.Publish(3);
    int seen = -1;
    std::thread waiter([&] { seen = final.Await(3); });
    final.End(3);
    waiter.join();
    EXPECT_EQ(seen, 3);  // no item 3: the plan ended with three
    EXPECT_TRUE(final.Complete());
    EXPECT_EQ(final.Count(), 3);
    EXPECT_EQ(final.Await(0), 3);
}

TEST(FinalPairs, AnEmptyPlanEndsEveryWait) {
    FinalPairs final;
    final.End(0);
    EXPECT_EQ(final.Await(0), 0);
    EXPECT_EQ(final.Count(), 0);
}

}  // namespace
