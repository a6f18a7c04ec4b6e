// Limits shared by the image entry points and the pbuffer allocator.
#pragma once

// The largest image the library makes: each side at most 16384 pixels, at most
// 0x10000000 pixels in all and at most 0x40000000 bytes of storage (rows of
// (width * bitsPerPixel + 7) / 8 bytes). Products are formed in 64 bits.
enum {
  LV_MAX_IMAGE_SIDE = 16384,
  LV_MAX_IMAGE_PIXELS = 0x10000000,
  LV_MAX_IMAGE_BYTES = 0x40000000
};

// Whether an image of this size fits the limits above. Sizes below 1 do not.
bool lvImageSizeWithinLimits(int width, int height, int bitsPerPixel);
