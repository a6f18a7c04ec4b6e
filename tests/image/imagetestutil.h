// Shared helpers of the image tests: the standard formats by name, layouts
// derived from those names (independently of the library's table), a
// consistency-check watcher and a referenced-image holder.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <wincore/testhooks.h>

#include <string>
#include <vector>

#include "lvimage.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define LV_TEST_HAS_LSAN 1
#endif

namespace imagetest {

struct NamedFormat {
  const char* name;
  int value;
};

// The 40 standard formats with their values.
inline const std::vector<NamedFormat>& AllFormats() {
  static const std::vector<NamedFormat> formats = {
      {"sRGBX_8888", 0},
      {"sRGBA_8888", 1},
      {"sRGBA_8888_PRE", 2},
      {"sRGB_565", 3},
      {"sRGBA_5551", 4},
      {"sRGBA_4444", 5},
      {"sL_8", 6},
      {"lRGBX_8888", 7},
      {"lRGBA_8888", 8},
      {"lRGBA_8888_PRE", 9},
      {"lL_8", 10},
      {"A_8", 11},
      {"BW_1", 12},
      {"A_1", 13},
      {"A_4", 14},
      {"sXRGB_8888", 64},
      {"sARGB_8888", 65},
      {"sARGB_8888_PRE", 66},
      {"sARGB_1555", 68},
      {"sARGB_4444", 69},
      {"lXRGB_8888", 71},
      {"lARGB_8888", 72},
      {"lARGB_8888_PRE", 73},
      {"sBGRX_8888", 128},
      {"sBGRA_8888", 129},
      {"sBGRA_8888_PRE", 130},
      {"sBGR_565", 131},
      {"sBGRA_5551", 132},
      {"sBGRA_4444", 133},
      {"lBGRX_8888", 135},
      {"lBGRA_8888", 136},
      {"lBGRA_8888_PRE", 137},
      {"sXBGR_8888", 192},
      {"sABGR_8888", 193},
      {"sABGR_8888_PRE", 194},
      {"sABGR_1555", 196},
      {"sABGR_4444", 197},
      {"lXBGR_8888", 199},
      {"lABGR_8888", 200},
      {"lABGR_8888_PRE", 201},
  };
  return formats;
}

// A layout read off a format's name: channel letters listed from the most
// significant bits down ("sARGB_1555": A 1 bit at the top, B 5 bits at bit 0).
struct NameLayout {
  int bits[5] = {0, 0, 0, 0, 0};   // r g b a l
  int shift[5] = {0, 0, 0, 0, 0};  // r g b a l
  int bitsPerPixel = 0;
  int flags = 0;
};

inline NameLayout LayoutFromName(const std::string& name) {
  NameLayout out;
  const size_t underscore = name.find('_');
  std::string letters = name.substr(0, underscore);
  std::string digits = name.substr(underscore + 1);
  const bool pre = digits.size() > 4 && digits.substr(digits.size() - 4) == "_PRE";
  if (pre)
    digits = digits.substr(0, digits.size() - 4);
  bool nonLinear = false;
  if (letters[0] == 's' || letters[0] == 'l') {
    nonLinear = letters[0] == 's';
    letters = letters.substr(1);
  }
  const char* order = "RGBAL";
  if (letters == "BW")
    letters = "L";
  std::vector<int> counts;
  if (letters.size() == digits.size()) {
    for (char d : digits)
      counts.push_back(d - '0');
  } else {  // one channel, several digits ("A_8" has one digit anyway)
    counts.push_back(std::stoi(digits));
  }
  int total = 0;
  for (int c : counts)
    total += c;
  out.bitsPerPixel = total;
  int shift = total;
  for (size_t i = 0; i < letters.size(); ++i) {
    shift -= counts[i];
    const char* at = strchr(order, letters[i]);
    if (at == NULL)  // X: padding
      continue;
    const int channel = static_cast<int>(at - order);
    out.bits[channel] = counts[i];
    out.shift[channel] = counts[i] ? shift : 0;
  }
  if (out.bits[4] == 1)
    nonLinear = false;  // BW_1 is linear
  out.flags = (nonLinear ? 1 : 0) | (pre ? 2 : 0) | (out.bits[4] ? 4 : 0);
  return out;
}

// Fails the test when the library reported a consistency check while alive.
class CheckWatcher {
 public:
  CheckWatcher() {
    wcDebugCapture(TRUE);
    wcDebugClear();
  }
  ~CheckWatcher() {
    const char* text = wcDebugCaptured();
    EXPECT_EQ(std::string(text ? text : "").find("DEBUGCHK"), std::string::npos)
        << "consistency check reported: " << text;
    wcDebugClear();
  }
  std::string Captured() const {
    const char* text = wcDebugCaptured();
    return text ? text : "";
  }
  void Reset() { wcDebugClear(); }
};

// Holds one reference on an image and deletes it when that was the last.
class Held {
 public:
  explicit Held(lvImage* image = NULL) : img(image) {
    if (img)
      img->AddRef();
  }
  ~Held() { Reset(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  void Reset() {
    if (img && img->Release() == 0)
      delete img;
    img = NULL;
  }
  lvImage* operator->() const { return img; }
  lvImage* get() const { return img; }

 private:
  lvImage* img;
};

inline lvImage* MakeImage(int format, int w, int h, int quality = 7) {
  return lvImage::Create(lvPixelFormat::FromImageFormat(format), w, h, quality);
}

inline lvNumber N(double v) {
  return lvNumber::FromDouble(v);
}

inline lvColor Rgba(double r, double g, double b, double a, int flags) {
  return lvColor(N(r), N(g), N(b), N(a), flags);
}

// The colour of 8-bit channel levels in the given flags.
inline lvColor Levels8(int r, int g, int b, int a, int flags) {
  return lvColor(lvUnpackChannel(r, 255), lvUnpackChannel(g, 255), lvUnpackChannel(b, 255),
                 lvUnpackChannel(a, 255), flags);
}

}  // namespace imagetest
