// The vector forms of the drawing routines give the same picture as the plain forms.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/cpu_features.h"
#include "render/dissolve.h"

namespace {

// Switches the vector forms off for one scope.
class PlainForms {
  public:
    PlainForms() : was_(vector_forms_in_use()) { use_vector_forms(false); }
    ~PlainForms() { use_vector_forms(was_); }
    PlainForms(const PlainForms&) = delete;
    PlainForms& operator=(const PlainForms&) = delete;

  private:
    bool was_;
};

Surface over(std::vector<std::uint16_t>& pixels, int width, int height) {
    return Surface{pixels.data(), 0, 0, width, height, static_cast<std::uint32_t>(width) * 2};
}

std::vector<std::uint16_t> random_pixels(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint16_t> p(n);
    for (auto& v : p) v = static_cast<std::uint16_t>(rng());
    return p;
}

// Widths around the 48-pixel groups of the vector form, where its tail hands over to the plain
// loop, and a target wider than the source.
TEST(VectorForms, DissolveStepGivesThePlainFormsPicture) {
    if (!avx2_forms_in_use()) GTEST_SKIP() << "this processor has no vector form of the dissolve";
    for (const int width : {1, 2, 47, 48, 49, 50, 95, 96, 97, 143, 800}) {
        const int height = 7;
        const int target_width = width + 5;
        auto source = random_pixels(static_cast<std::size_t>(width) * height, 1);
        const auto start = random_pixels(static_cast<std::size_t>(target_width) * height, 2);
        const Surface from = over(source, width, height);
        for (int s = 0; s < 9; ++s) {
            auto vector_target = start, plain_target = start;
            dissolve_step(s, from, over(vector_target, target_width, height));
            {
                PlainForms plain;
                dissolve_step(s, from, over(plain_target, target_width, height));
            }
            for (std::size_t i = 0; i < start.size(); ++i) {
                ASSERT_EQ(vector_target[i], plain_target[i])
                    << "width " << width << " step " << s << " at (" << i % target_width << ","
                    << i / target_width << ")";
            }
        }
    }
}

}  // namespace
