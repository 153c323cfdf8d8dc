#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/NodeAllocator.h"

using mulvo::NodeAllocator;

namespace {

// Aligned wider than a pointer, and narrower with a size no multiple of one:
// every block, taken or dropped, must suit both the type and the free list's link.
struct alignas(16) Wide {
    char bytes[24];
};
struct Narrow {
    std::int32_t values[3];
};

template <typename T>
void takeDropAndTakeAgain() {
    NodeAllocator<T> nodes;
    std::vector<T*> taken;
    for (int i = 0; i < 1200; ++i) taken.push_back(nodes.allocate(1));
    for (T* node : taken) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) % alignof(T), 0u);
    T* dropped = taken[600];
    nodes.deallocate(dropped, 1);
    EXPECT_EQ(nodes.allocate(1), dropped);
    for (T* node : taken) nodes.deallocate(node, 1);
    for (T*& node : taken) node = nodes.allocate(1);
    for (T* node : taken) nodes.deallocate(node, 1);
}

} // namespace

TEST(NodeAllocator, AMapKeepsItsValuesAsNodesAreDroppedAndTakenAgain) {
    std::map<int, int, std::less<>, NodeAllocator<std::pair<const int, int>>> pooled;
    std::map<int, int> plain;
    // More nodes than one chunk holds, dropped and taken again over several rounds.
    for (int round = 0; round < 3; ++round) {
        for (int key = 0; key < 1500; ++key) {
            pooled[key * 7 % 1500] = key + round;
            plain[key * 7 % 1500] = key + round;
        }
        for (int key = round; key < 1500; key += 2) {
            pooled.erase(key);
            plain.erase(key);
        }
        EXPECT_TRUE(std::equal(pooled.begin(), pooled.end(), plain.begin(), plain.end())) << round;
    }
}

TEST(NodeAllocator, ANodeDroppedIsTheNextTakenAndEveryNodeIsAligned) {
    takeDropAndTakeAgain<Wide>();
    takeDropAndTakeAgain<Narrow>();
}

TEST(NodeAllocator, ArraysComeFromTheHeap) {
    std::vector<int, NodeAllocator<int>> values;
    for (int i = 0; i < 5000; ++i) values.push_back(i);
    EXPECT_EQ(values.size(), 5000u);
    EXPECT_EQ(values[4999], 4999);
}
