// The process-wide image objects.
#pragma once

#include "render/raw_image.h"
#include "render/v12_image.h"

extern CV12HF g_scene_image;        // DATA\title.v12
extern CV12HF g_cursor_image;       // DATA\curs.v12
extern CV12HF g_message_box_image;  // DATA\mes_box.v12
extern CV12HF g_font_alf;           // DATA\font_alf.v12
extern CV12HF g_font_alf_s;         // DATA\font_alf_s.v12
extern CV12HF g_font_num;           // DATA\font_num.v12
extern CV12HF g_font_kana;          // DATA\font_kana.v12
inline constexpr int kSceneRawImageCount = 8;
extern RawImage g_scene_raw_images[kSceneRawImageCount];  // 0, 1 title pictures; 3 title work
extern RawImage g_screen_work_image;                      // 800 x 600 copy of the screen
extern RawImage g_message_work_surface;                   // the message text canvas
inline constexpr int kMessageCanvasWidth = 640;
inline constexpr int kMessageCanvasHeight = 400;

// Empties the scene raw images and the scene V12 image; the start-up images stay.
void release_scene_images();
