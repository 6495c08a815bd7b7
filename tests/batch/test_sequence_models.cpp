// The deformation sequence of the example generator: one run at several increments, the same discs
// carried from step to step, growth layers added on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "tools/models/sequence_models.h"

using namespace tessik;

namespace {

std::vector<ModelElement> discs_of(const ExampleModel& m) {
    std::vector<ModelElement> out;
    for (const ModelElement& e : m.main) {
        if (e.layer != kBoxWallLayer) {
            out.push_back(e);
        }
    }
    return out;
}

TEST(SequenceModels, IncrementsAsTheDemRunNumbersThem) {
    EXPECT_EQ(sequence_increments(SequenceSize::small), (std::vector<int>{10, 20, 30, 40}));
    const std::vector<int> full = sequence_increments(SequenceSize::full);
    EXPECT_GE(full.size(), 10u);
    EXPECT_LE(full.size(), 20u);
    EXPECT_EQ(full.front(), 10);
}

// Every disc of an increment is in the next one (same order, radius and layer); footwall discs
// stay where they were, hanging-wall discs move out, and each step adds one growth layer.
TEST(SequenceModels, TheSameDiscsMoveFromStepToStep) {
    const std::vector<ExampleModel> models = build_sequence_models(SequenceSize::small);
    ASSERT_EQ(models.size(), 4u);
    int highest_before = 0;
    for (std::size_t k = 0; k < models.size(); ++k) {
        const std::vector<ModelElement> now = discs_of(models[k]);
        int highest = 0;
        for (const ModelElement& e : now) {
            highest = std::max(highest, e.layer);
        }
        EXPECT_GT(highest, highest_before) << "increment " << models[k].increment;
        highest_before = highest;
        if (k == 0) {
            continue;
        }
        const std::vector<ModelElement> before = discs_of(models[k - 1]);
        ASSERT_GT(now.size(), before.size());
        int still = 0, moved = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(now[i].radius, before[i].radius);
            EXPECT_EQ(now[i].layer, before[i].layer);
            EXPECT_GE(now[i].x, before[i].x - 1e-9);
            if (now[i].x == before[i].x && now[i].y == before[i].y) {
                ++still;
            } else {
                ++moved;
            }
        }
        EXPECT_GT(still, 100);
        EXPECT_GT(moved, 100);
    }
}

TEST(SequenceModels, TheSameBytesEveryTime) {
    const std::vector<ExampleModel> a = build_sequence_models(SequenceSize::small);
    const std::vector<ExampleModel> b = build_sequence_models(SequenceSize::small);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(format_model_results(a[k].main), format_model_results(b[k].main));
    }
}

} // namespace
