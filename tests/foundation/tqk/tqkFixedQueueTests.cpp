/*
 * Exercises a first-in, first-out queue of fixed capacity where its storage wraps, fills up and
 * runs empty. A helper copies the values out by index, oldest first, so that order can be checked
 * without popping. Both tests move the head away from the start of the storage, since a queue that
 * stays there would not show wrap errors.
 */
#include "tqkFixedQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
template <typename Queue>
std::vector<int> contents (const Queue& q)
{
    std::vector<int> out;
    for (int i = 0; i < q.size(); ++i)
        out.push_back (q[i]);
    return out;
}
} // namespace

TEST (FixedQueue, KeepsItsOrderAcrossTheWrapAndRefusesWhenFull)
{
    tqk::FixedQueue<int, 4> q;

    for (int round = 0; round < 3; ++round)   // the head moves on by three each round
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (q.push (round * 10 + i));

        EXPECT_TRUE (q.isFull());
        EXPECT_FALSE (q.push (99));
        EXPECT_EQ (contents (q), (std::vector<int> { round * 10, round * 10 + 1, round * 10 + 2, round * 10 + 3 }));

        int out = -1;
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE (q.pop (out));
            EXPECT_EQ (out, round * 10 + i);
        }

        q.clear();
        EXPECT_FALSE (q.pop (out));
        EXPECT_EQ (out, round * 10 + 2);   // an empty queue leaves the target alone
    }
}

TEST (FixedQueue, RemovingAValueMovesTheLaterOnesUpInOrder)
{
    tqk::FixedQueue<int, 5> q;
    int out = 0;

    // Wrapped: the values sit at places 3, 4, 0, 1 of the storage.
    for (int i = 0; i < 3; ++i)
        q.push (-1);
    for (int i = 0; i < 3; ++i)
        q.pop (out);
    for (int v : { 1, 2, 3, 4 })
        q.push (v);

    // Results are positions counted from the oldest value, not storage places: the 2 is at
    // position 1 and the 3, the last odd value, at position 2.
    EXPECT_EQ (q.findFirst ([] (int v) { return v % 2 == 0; }), 1);
    EXPECT_EQ (q.findLast ([] (int v) { return v % 2 == 1; }), 2);
    EXPECT_EQ (q.findFirst ([] (int v) { return v > 9; }), -1);

    q.removeAt (1);
    EXPECT_EQ (contents (q), (std::vector<int> { 1, 3, 4 }));
    q.removeAt (7);   // no such place: nothing changes
    // The values left are 1, 3, 4, so position 2 now names the 4.
    q.removeAt (2);
    EXPECT_EQ (contents (q), (std::vector<int> { 1, 3 }));
    EXPECT_TRUE (q.push (5));
    EXPECT_EQ (contents (q), (std::vector<int> { 1, 3, 5 }));
}
