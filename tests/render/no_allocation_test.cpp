// The drawing routines run per frame and must never allocate: global operator new is replaced
// in this test program to count calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "render/back_buffer.h"
#include "render/blit.h"
#include "render/dissolve.h"
#include "render/pixel_math.h"
#include "render/rect_ops.h"
#include "render/v12_test_builder.h"

namespace {
// Counts every call into the replaced plain and nothrow operator new; the array forms forward to
// them, so each allocation is counted once.
std::size_t g_allocations = 0;
}  // namespace

// A request for zero bytes still asks malloc for one, so each call gets its own block, and a
// failed malloc throws std::bad_alloc as the plain form must.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
// The nothrow form counts in the same way but returns null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// g++ sees free() given what `new` returned once the replacements are inlined into each other;
// here `new` is malloc, so the pair matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Every replaced new gets its memory from malloc, so each delete form, sized or not, hands the
// block back to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// All allocating setup, such as the tables, the loaded image and the pixel vectors, happens before
// the counter is reset, so only the drawing calls are measured.
TEST(DrawingRoutines, AllocateNothing) {
    g_allocations = 0;
    build_brightness_tables();
    v12test::Frame f;
    f.width = 6;
    f.height = 3;
    f.top = 1;
    f.rows.push_back({{{1, {1, 2, 3}}}, false, false});
    f.rows.push_back({{{0, {4, 5}}, {3, {6, 7, 8}}}, false, true});
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({std::vector<std::uint8_t>(768, 100)}, {f})), 0);
    std::vector<std::uint16_t> pixels(800 * 600, 0x1234);
    std::vector<std::uint16_t> other(800 * 600, 0x4321);
    // 1600 is the row length in bytes, 800 pixels of two bytes each.
    const Surface target{pixels.data(), 0, 0, 800, 600, 1600};
    const Surface source{other.data(), 0, 0, 800, 600, 1600};
    RawImage picture;
    ASSERT_EQ(allocate_raw_image(picture, 800, 600), 0);
    // The process-wide surface is pointed at the test pixels, so routines that draw through it
    // write into memory this test owns; the saved value is put back afterwards.
    const Surface saved = g_back_buffer_surface;
    g_back_buffer_surface = target;

    // The counter is live: loading and the buffers above went through it.
    ASSERT_GT(g_allocations, 0u);
    g_allocations = 0;
    // The offsets and off-edge rectangles send the routines through their clipping paths as well
    // as their plain ones.
    draw_frame(image, 0, target, target, -2, 5);
    draw_frame_smooth(image, 0, target, target, 10, -1);
    shade_frame(image, target, target, 3, 3, brightness_table(7));
    draw_frame_additive(image, 0, target, target, 797, 598);
    fill_rect_blend(target, 10, -3, 50, 20, 10, 20, 30, 0.6f);
    frame_rect_blend(target, 10, 10, 50, 20, 10, 20, 30, 0.6f);
    fill_rect_black(target, 0, 0, 800, 600);
    copy_raw_image_to_surface(picture, target);
    copy_raw_image_keyed(target, picture, target, -5, -5);
    blend_raw_image_keyed(target, picture, target, 5, 5, 0.3f);
    map_raw_image(picture, brightness_table(1), pixels.data());
    map_back_buffer(brightness_table(6));
    for (int s = 0; s < 9; ++s) dissolve_step(s, source, target);
    blend_row(800, pixels.data(), other.data(), 0.25f);
    Rect r{-10, -5, 30, 20};
    clip_rect_to_surface(target, r);
    // The count is taken before any gtest assertion runs, because building an assertion's message
    // may itself allocate.
    const std::size_t counted = g_allocations;

    g_back_buffer_surface = saved;
    EXPECT_EQ(counted, 0u);
}

}  // namespace
