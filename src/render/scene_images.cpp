/*
 * Defines the shared image objects. release_scene_images empties all eight scene raw images and
 * the scene V12 image, and leaves every other image loaded.
 */
#include "render/scene_images.h"

CV12HF g_scene_image;
CV12HF g_cursor_image;
CV12HF g_message_box_image;
CV12HF g_font_alf;
CV12HF g_font_alf_s;
CV12HF g_font_num;
CV12HF g_font_kana;
RawImage g_scene_raw_images[kSceneRawImageCount];
RawImage g_screen_work_image;
RawImage g_message_work_surface;

void release_scene_images() {
    for (RawImage& image : g_scene_raw_images) release_raw_image(image);
    g_scene_image.unload();
}
