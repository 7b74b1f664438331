#include "core/native/PbHandles.h"

#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace core {
namespace {

using Path = std::vector<const google::protobuf::Message*>;

// Only the addresses matter to the tree's records; these stand in for messages.
const auto* At(uintptr_t address) { return reinterpret_cast<const google::protobuf::Message*>(address); }

class PbTreeTest : public ::testing::Test {
protected:
    // The tree owns nothing real: a null root with an address of its own for the bookkeeping.
    PbTree tree{std::shared_ptr<google::protobuf::Message>(nullptr)};
    const google::protobuf::Message* root = nullptr;
    const google::protobuf::Message* a = At(0x1000);
    const google::protobuf::Message* b = At(0x2000);
    const google::protobuf::Message* c = At(0x3000);
};

TEST_F(PbTreeTest, ReplacingContentsRefusesOnlyOlderHandlesBelow) {
    const uint64_t before = tree.Now();
    tree.ContentsReplaced(a);
    const uint64_t after = tree.Now();
    EXPECT_TRUE(tree.IsValid(a, {root}, before)) << "the replaced message itself persists";
    EXPECT_FALSE(tree.IsValid(b, {root, a}, before)) << "made before, below it";
    EXPECT_TRUE(tree.IsValid(b, {root, a}, after)) << "made after";
    EXPECT_TRUE(tree.IsValid(c, {root, b}, before)) << "a sibling branch";
}

TEST_F(PbTreeTest, AFreedMessageRefusesHandlesToItAndBelow) {
    const uint64_t before = tree.Now();
    tree.Freed(a);
    EXPECT_FALSE(tree.IsValid(a, {root}, before));
    EXPECT_FALSE(tree.IsValid(b, {root, a}, before));
    EXPECT_TRUE(tree.IsValid(a, {root}, tree.Now())) << "a new message at the reused address";
}

TEST_F(PbTreeTest, ReplacingTheRootForgetsOlderRecords) {
    for (uintptr_t i = 1; i <= 100; ++i) {
        tree.ContentsReplaced(At(i * 16));
        tree.Freed(At(i * 16 + 8));
    }
    const uint64_t before = tree.Now();
    tree.ContentsReplaced(root);
    EXPECT_EQ(tree.RecordCount(), 1u);
    EXPECT_FALSE(tree.IsValid(At(16 + 8), {root}, before)) << "still refused through the root";
    EXPECT_FALSE(tree.IsValid(c, {root, At(16)}, before));
    EXPECT_TRUE(tree.IsValid(c, {root, At(16)}, tree.Now()));
}

} // namespace
} // namespace core
