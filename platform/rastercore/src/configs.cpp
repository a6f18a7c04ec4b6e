/*
 * Offers a fixed table of EGL configurations, each backed by a Mesa configuration of exactly the
 * same sizes. matchConfigs has to run first: it pairs rows with the display's configurations and
 * lists those that found a partner, and lookup by index or handle and choosing see only that list.
 * Attribute values come from the table, not from Mesa, so a row can offer windows or OpenVG
 * although its partner was checked only for pbuffers and GL ES. forgetConfigs empties the list so
 * that matching can run again.
 */
#include "configs.h"

#include <stdlib.h>

namespace rc {
namespace {

constexpr EGLint kWindowPbuffer = EGL_WINDOW_BIT | EGL_PBUFFER_BIT;
constexpr EGLint kGlEsVg = EGL_OPENGL_ES_BIT | EGL_OPENVG_BIT;
// The vector library draws linear and premultiplied surfaces of configuration 4.
constexpr EGLint kVgFormats = EGL_VG_COLORSPACE_LINEAR_BIT | EGL_VG_ALPHA_FORMAT_PRE_BIT;

// The last field is the Mesa partner, filled in by matchConfigs; a row for which it stays null is
// not offered.
Config table[] = {
    {1, 5, 6, 5, 0, 0, 0, kWindowPbuffer, kGlEsVg, nullptr},
    {2, 5, 6, 5, 0, 16, 0, kWindowPbuffer, EGL_OPENGL_ES_BIT, nullptr},
    {3, 5, 6, 5, 0, 24, 0, kWindowPbuffer, EGL_OPENGL_ES_BIT, nullptr},
    {4, 5, 6, 5, 0, 24, 8, kWindowPbuffer | kVgFormats, kGlEsVg, nullptr},
    // The 8888 configurations are pbuffer-only so that a request for a 16-bit window
    // (which sorts deeper colour first) still gets a 5-6-5 configuration.
    {5, 8, 8, 8, 8, 0, 0, EGL_PBUFFER_BIT, EGL_OPENGL_ES_BIT, nullptr},
    {6, 8, 8, 8, 8, 24, 8, EGL_PBUFFER_BIT, EGL_OPENGL_ES_BIT, nullptr},
};
constexpr int kTableSize = sizeof(table) / sizeof(table[0]);

// Pointers into `table`, in table order, with room for every row.
const Config* offered[kTableSize];
int offeredCount = 0;
// Tells "not matched yet" apart from "matched, but nothing found", which both have a count of 0.
bool matched = false;

EGLint mesaAttribute(EGLDisplay d, EGLConfig c, EGLint attribute) {
  // Stays 0 if the query writes nothing, so an unanswered attribute reads as 0.
  EGLint v = 0;
  mesaEgl().GetConfigAttrib(d, c, attribute, &v);
  return v;
}

// Sizes must be equal, not merely large enough, so that what the table reports is what the partner
// really has. Multisampled configurations are refused.
bool sameSizes(EGLDisplay d, EGLConfig m, const Config& c) {
  return mesaAttribute(d, m, EGL_RED_SIZE) == c.red &&
         mesaAttribute(d, m, EGL_GREEN_SIZE) == c.green &&
         mesaAttribute(d, m, EGL_BLUE_SIZE) == c.blue &&
         mesaAttribute(d, m, EGL_ALPHA_SIZE) == c.alpha &&
         mesaAttribute(d, m, EGL_DEPTH_SIZE) == c.depth &&
         mesaAttribute(d, m, EGL_STENCIL_SIZE) == c.stencil &&
         mesaAttribute(d, m, EGL_SAMPLE_BUFFERS) == 0 &&
         (mesaAttribute(d, m, EGL_SURFACE_TYPE) & EGL_PBUFFER_BIT) &&
         (mesaAttribute(d, m, EGL_RENDERABLE_TYPE) & EGL_OPENGL_ES_BIT);
}

// ---- eglChooseConfig ----
enum class Rule { AtLeast, Exact, Mask };

// `defaultValue` is used when a request does not name the attribute; `rule` says how a
// configuration's value is compared with the wanted one.
struct AttributeRule {
  EGLint attribute;
  EGLint defaultValue;
  Rule rule;
};

// An attribute that is not listed here makes chooseConfigs fail. Each one listed should also be
// known to configAttribute, or it would be compared as 0. The window default for the surface type
// keeps the pbuffer-only rows 5 and 6 out of requests that name no surface type.
const AttributeRule kRules[] = {
    {EGL_BUFFER_SIZE, 0, Rule::AtLeast},
    {EGL_RED_SIZE, 0, Rule::AtLeast},
    {EGL_GREEN_SIZE, 0, Rule::AtLeast},
    {EGL_BLUE_SIZE, 0, Rule::AtLeast},
    {EGL_LUMINANCE_SIZE, 0, Rule::AtLeast},
    {EGL_ALPHA_SIZE, 0, Rule::AtLeast},
    {EGL_ALPHA_MASK_SIZE, 0, Rule::AtLeast},
    {EGL_BIND_TO_TEXTURE_RGB, EGL_DONT_CARE, Rule::Exact},
    {EGL_BIND_TO_TEXTURE_RGBA, EGL_DONT_CARE, Rule::Exact},
    {EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER, Rule::Exact},
    {EGL_CONFIG_CAVEAT, EGL_DONT_CARE, Rule::Exact},
    {EGL_CONFIG_ID, EGL_DONT_CARE, Rule::Exact},
    {EGL_CONFORMANT, 0, Rule::Mask},
    {EGL_DEPTH_SIZE, 0, Rule::AtLeast},
    {EGL_LEVEL, 0, Rule::Exact},
    {EGL_MAX_SWAP_INTERVAL, EGL_DONT_CARE, Rule::Exact},
    {EGL_MIN_SWAP_INTERVAL, EGL_DONT_CARE, Rule::Exact},
    {EGL_NATIVE_RENDERABLE, EGL_DONT_CARE, Rule::Exact},
    {EGL_NATIVE_VISUAL_TYPE, EGL_DONT_CARE, Rule::Exact},
    {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, Rule::Mask},
    {EGL_SAMPLE_BUFFERS, 0, Rule::AtLeast},
    {EGL_SAMPLES, 0, Rule::AtLeast},
    {EGL_STENCIL_SIZE, 0, Rule::AtLeast},
    {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, Rule::Mask},
    {EGL_TRANSPARENT_TYPE, EGL_NONE, Rule::Exact},
    {EGL_TRANSPARENT_RED_VALUE, EGL_DONT_CARE, Rule::Exact},
    {EGL_TRANSPARENT_GREEN_VALUE, EGL_DONT_CARE, Rule::Exact},
    {EGL_TRANSPARENT_BLUE_VALUE, EGL_DONT_CARE, Rule::Exact},
};
constexpr int kRuleCount = sizeof(kRules) / sizeof(kRules[0]);

// Gives -1 for an unknown attribute. colourBits and chooseConfigs use the result as an index
// unchecked for the colour sizes and EGL_CONFIG_ID, so those must stay in kRules.
int ruleIndex(EGLint attribute) {
  for (int i = 0; i < kRuleCount; ++i)
    if (kRules[i].attribute == attribute)
      return i;
  return -1;
}

bool satisfies(const Config& c, const AttributeRule& r, EGLint wanted) {
  if (wanted == EGL_DONT_CARE)
    return true;
  EGLint have = 0;
  configAttribute(c, r.attribute, &have);
  switch (r.rule) {
    // A wanted depth of 16 accepts 16 and 24 but not 0.
    case Rule::AtLeast:
      return have >= wanted;
    case Rule::Exact:
      return have == wanted;
    // Every wanted bit must be present: window and pbuffer together refuse a pbuffer-only row, and
    // a wanted 0 accepts all.
    case Rule::Mask:
      return (have & wanted) == wanted;
  }
  return false;
}

// EGL's sort: larger total of the requested colour channels first, then smaller buffer,
// smaller depth and stencil, then the identifier.
int colourBits(const Config& c, const EGLint* wanted) {
  int bits = 0;
  // A channel counts only when the request asks for more than 0 bits of it; EGL_DONT_CARE is
  // negative and does not count. Asking for 5, 6, 5 and no alpha gives row 1 a total of 16 and row
  // 5 a total of 24, so row 5 sorts first if its surface type fits.
  if (wanted[ruleIndex(EGL_RED_SIZE)] > 0)
    bits += c.red;
  if (wanted[ruleIndex(EGL_GREEN_SIZE)] > 0)
    bits += c.green;
  if (wanted[ruleIndex(EGL_BLUE_SIZE)] > 0)
    bits += c.blue;
  if (wanted[ruleIndex(EGL_ALPHA_SIZE)] > 0)
    bits += c.alpha;
  return bits;
}

bool sortsBefore(const Config& x, const Config& y, const EGLint* wanted) {
  const int cx = colourBits(x, wanted), cy = colourBits(y, wanted);
  if (cx != cy)
    return cx > cy;
  // All channels count here, requested or not, and the smaller buffer wins.
  const int bx = x.red + x.green + x.blue + x.alpha, by = y.red + y.green + y.blue + y.alpha;
  if (bx != by)
    return bx < by;
  if (x.depth != y.depth)
    return x.depth < y.depth;
  if (x.stencil != y.stencil)
    return x.stencil < y.stencil;
  // Identifiers differ in every row, so no two rows tie. Rows 1 to 4 have equal colour and sort by
  // depth 0, 16, 24, 24, then stencil 0 before 8.
  return x.id < y.id;
}

}  // namespace

// True when at least one row has a partner. Once matching is done, later calls return the stored
// result without looking at `d`; a failed query or allocation leaves `matched` false, so the next
// call tries again.
bool matchConfigs(EGLDisplay d) {
  if (matched)
    return offeredCount > 0;
  EGLint total = 0;
  if (!mesaEgl().GetConfigs(d, nullptr, 0, &total) || total <= 0)
    return false;
  EGLConfig* all = static_cast<EGLConfig*>(calloc(static_cast<size_t>(total), sizeof(EGLConfig)));
  if (!all)
    return false;
  // `total` is overwritten with the number of handles actually stored, and the loops below read no
  // further than that.
  mesaEgl().GetConfigs(d, all, total, &total);
  for (Config& c : table) {
    // The first Mesa configuration that fits is taken; the search stops once the partner is set.
    for (EGLint i = 0; i < total && !c.mesa; ++i)
      if (sameSizes(d, all[i], c))
        c.mesa = all[i];
    if (c.mesa)
      offered[offeredCount++] = &c;
  }
  free(all);
  matched = true;
  return offeredCount > 0;
}

// Config pointers handed out earlier still point into the static table, but their partner is null
// until matchConfigs runs again.
void forgetConfigs() {
  for (Config& c : table)
    c.mesa = nullptr;
  offeredCount = 0;
  matched = false;
}

int configCount() {
  return offeredCount;
}
const Config* configAt(int index) {
  return index >= 0 && index < offeredCount ? offered[index] : nullptr;
}

// Null for a handle that belongs to no offered row, and for every handle before matching.
const Config* findConfig(EGLConfig handle) {
  for (int i = 0; i < offeredCount; ++i)
    if (configHandle(offered[i]) == handle)
      return offered[i];
  return nullptr;
}

// Returns false for an unknown attribute and leaves *value as it was.
bool configAttribute(const Config& c, EGLint attribute, EGLint* value) {
  switch (attribute) {
    case EGL_BUFFER_SIZE:
      *value = c.red + c.green + c.blue + c.alpha;
      return true;
    case EGL_RED_SIZE:
      *value = c.red;
      return true;
    case EGL_GREEN_SIZE:
      *value = c.green;
      return true;
    case EGL_BLUE_SIZE:
      *value = c.blue;
      return true;
    case EGL_ALPHA_SIZE:
      *value = c.alpha;
      return true;
    case EGL_DEPTH_SIZE:
      *value = c.depth;
      return true;
    case EGL_STENCIL_SIZE:
      *value = c.stencil;
      return true;
    case EGL_CONFIG_ID:
      *value = c.id;
      return true;
    case EGL_SURFACE_TYPE:
      *value = c.surfaceType;
      return true;
    // Both answers are the same bits: each API a row can render with is also reported as
    // conformant.
    case EGL_RENDERABLE_TYPE:
    case EGL_CONFORMANT:
      *value = c.renderableType;
      return true;
    case EGL_COLOR_BUFFER_TYPE:
      *value = EGL_RGB_BUFFER;
      return true;
    case EGL_CONFIG_CAVEAT:
      *value = EGL_NONE;
      return true;
    case EGL_TRANSPARENT_TYPE:
      *value = EGL_NONE;
      return true;
    case EGL_NATIVE_VISUAL_TYPE:
      *value = EGL_NONE;
      return true;
    case EGL_MAX_PBUFFER_WIDTH:
    case EGL_MAX_PBUFFER_HEIGHT:
      *value = 4096;
      return true;
    case EGL_MAX_PBUFFER_PIXELS:
      *value = 4096 * 4096;
      return true;
    // Minimum and maximum are both 1, so no other swap interval is offered.
    case EGL_MAX_SWAP_INTERVAL:
    case EGL_MIN_SWAP_INTERVAL:
      *value = 1;
      return true;
    case EGL_NATIVE_RENDERABLE:
    case EGL_BIND_TO_TEXTURE_RGB:
    case EGL_BIND_TO_TEXTURE_RGBA:
      *value = EGL_FALSE;
      return true;
    case EGL_LUMINANCE_SIZE:
    case EGL_ALPHA_MASK_SIZE:
    case EGL_LEVEL:
    case EGL_NATIVE_VISUAL_ID:
    case EGL_SAMPLE_BUFFERS:
    case EGL_SAMPLES:
    case EGL_TRANSPARENT_RED_VALUE:
    case EGL_TRANSPARENT_GREEN_VALUE:
    case EGL_TRANSPARENT_BLUE_VALUE:
      *value = 0;
      return true;
    default:
      return false;
  }
}

// Returns false only for an unknown attribute, with *error set. A request that nothing satisfies
// is a success with a count of 0.
bool chooseConfigs(const EGLint* attributes, const Config** out, int capacity, int* count,
                   EGLint* error) {
  EGLint wanted[kRuleCount];
  for (int i = 0; i < kRuleCount; ++i)
    wanted[i] = kRules[i].defaultValue;
  // The list is attribute and value pairs ended by EGL_NONE; null means all defaults. If an
  // attribute appears twice, the later value wins.
  for (const EGLint* a = attributes; a && a[0] != EGL_NONE; a += 2) {
    const int r = ruleIndex(a[0]);
    if (r < 0) {
      *error = EGL_BAD_ATTRIBUTE;
      return false;
    }
    wanted[r] = a[1];
  }
  const EGLint id = wanted[ruleIndex(EGL_CONFIG_ID)];
  const Config* found[kTableSize];
  int n = 0;
  for (int i = 0; i < offeredCount; ++i) {
    const Config& c = *offered[i];
    bool ok = true;
    if (id != EGL_DONT_CARE) {
      ok = c.id == id;  // an identifier overrides every other attribute
    } else {
      for (int r = 0; r < kRuleCount && ok; ++r)
        ok = satisfies(c, kRules[r], wanted[r]);
    }
    if (ok)
      found[n++] = &c;
  }
  // A handful of entries: insertion sort.
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && sortsBefore(*found[j], *found[j - 1], wanted); --j) {
      const Config* t = found[j];
      found[j] = found[j - 1];
      found[j - 1] = t;
    }
  // Without `out` the count is the number of matches; with it, the number stored. Sorting came
  // first, so a capacity of 2 with 4 matches keeps the best two, and a negative capacity stores
  // none.
  if (out) {
    const int copied = n < capacity ? n : (capacity > 0 ? capacity : 0);
    for (int i = 0; i < copied; ++i)
      out[i] = found[i];
    *count = copied;
  } else {
    *count = n;
  }
  return true;
}

}  // namespace rc
