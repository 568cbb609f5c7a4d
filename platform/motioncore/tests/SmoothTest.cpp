/*
 * Runs the filter through tables of inputs and expected outputs, then checks its handling of
 * values that are not finite. Each case starts from 0, which lies in every range used.
 */
#include "MotionDetection/Smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(SmoothFilter, MovesItsShareTowardTheClampedInput)
{
    const struct
    {
        float min, max, rate;
        // For rate 0.1 and input 1: 0.1, then 0.1 + 0.9 * 0.1 = 0.19, then 0.271. An input of 5
        // counts as 1, and -3 as 0.
        std::vector<float> inputs, outputs;
    } cases[] = {
        {0.0f, 1.0f, 0.1f, {1.0f, 1.0f, 1.0f}, {0.1f, 0.19f, 0.271f}},
        {0.0f, 1.0f, 0.1f, {5.0f, -3.0f}, {0.1f, 0.09f}},
        {0.0f, 1.0f, 1.0f, {0.7f, 2.0f, -1.0f}, {0.7f, 1.0f, 0.0f}},
        {0.0f, 1.0f, 0.0f, {1.0f}, {0.0f}},
        {-2.0f, 2.0f, 0.5f, {-4.0f, -4.0f}, {-1.0f, -1.5f}},
        // A rate above 1 overshoots, and the value stays in the range.
        {0.0f, 1.0f, 3.0f, {0.5f, 0.0f}, {1.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        MotionDetection::Filter::Smooth filter;
        filter.Min = c.min;
        filter.Max = c.max;
        filter.Rate = c.rate;
        // Reset clamps to the range, so the range is set first.
        filter.Reset(0.0f);
        for (size_t i = 0; i < c.inputs.size(); ++i)
        {
            const float value = filter.Update(c.inputs[i]);
            EXPECT_NEAR(value, c.outputs[i], 1e-6f) << "case rate " << c.rate << " step " << i;
            EXPECT_EQ(filter.GetValue(), value);
        }
    }
}

TEST(SmoothFilter, ResetClampsAndANanInputIsIgnored)
{
    MotionDetection::Filter::Smooth filter;
    filter.Reset(4.0f);
    EXPECT_EQ(filter.GetValue(), 1.0f);
    filter.Reset(0.5f);
    // The input is replaced by the current value, so the step is 0.
    EXPECT_EQ(filter.Update(NAN), 0.5f);
    EXPECT_EQ(filter.Update(INFINITY), 0.5f);
    EXPECT_FLOAT_EQ(filter.Update(0.0f), 0.45f);
}
