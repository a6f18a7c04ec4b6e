// profileshim as a program of the common-lite profile meets it: every name
// taken from it must land on rastercore's function of the same name, and the
// library must export the 102 names and nothing else.
//
// The libraries are opened here, rastercore first: rastercore takes the
// addresses of its own exports, and with profileshim ahead of it in the
// lookup order those references would bind to profileshim's forwarders
// before profileshim is relocated.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <rastercore/testing.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "forwardednames.h"

namespace {

// The export ordinals 1-102, in order.
const char* const kExpectedNames[] = {
    "eglChooseConfig",
    "eglCopyBuffers",
    "eglCreateContext",
    "eglCreatePbufferSurface",
    "eglCreatePixmapSurface",
    "eglCreateWindowSurface",
    "eglDestroyContext",
    "eglDestroySurface",
    "eglGetConfigAttrib",
    "eglGetConfigs",
    "eglGetCurrentContext",
    "eglGetCurrentDisplay",
    "eglGetCurrentSurface",
    "eglGetDisplay",
    "eglGetError",
    "eglGetProcAddress",
    "eglInitialize",
    "eglMakeCurrent",
    "eglQueryContext",
    "eglQueryString",
    "eglQuerySurface",
    "eglSwapBuffers",
    "eglTerminate",
    "eglWaitGL",
    "eglWaitNative",
    "glActiveTexture",
    "glAlphaFuncx",
    "glBindTexture",
    "glBlendFunc",
    "glClear",
    "glClearColorx",
    "glClearDepthx",
    "glClearStencil",
    "glClientActiveTexture",
    "glColor4x",
    "glColorMask",
    "glColorPointer",
    "glCompressedTexImage2D",
    "glCompressedTexSubImage2D",
    "glCopyTexImage2D",
    "glCopyTexSubImage2D",
    "glCullFace",
    "glDeleteTextures",
    "glDepthFunc",
    "glDepthMask",
    "glDepthRangex",
    "glDisable",
    "glDisableClientState",
    "glDrawArrays",
    "glDrawElements",
    "glEnable",
    "glEnableClientState",
    "glFinish",
    "glFlush",
    "glFogx",
    "glFogxv",
    "glFrontFace",
    "glFrustumx",
    "glGenTextures",
    "glGetError",
    "glGetIntegerv",
    "glGetString",
    "glHint",
    "glLightModelx",
    "glLightModelxv",
    "glLightx",
    "glLightxv",
    "glLineWidthx",
    "glLoadIdentity",
    "glLoadMatrixx",
    "glLogicOp",
    "glMaterialx",
    "glMaterialxv",
    "glMatrixMode",
    "glMultMatrixx",
    "glMultiTexCoord4x",
    "glNormal3x",
    "glNormalPointer",
    "glOrthox",
    "glPixelStorei",
    "glPointSizex",
    "glPolygonOffsetx",
    "glPopMatrix",
    "glPushMatrix",
    "glReadPixels",
    "glRotatex",
    "glSampleCoveragex",
    "glScalex",
    "glScissor",
    "glShadeModel",
    "glStencilFunc",
    "glStencilMask",
    "glStencilOp",
    "glTexCoordPointer",
    "glTexEnvx",
    "glTexEnvxv",
    "glTexImage2D",
    "glTexParameterx",
    "glTexParameterxv",
    "glTranslatex",
    "glVertexPointer",
    "glViewport",
};

// The macro supplies its own trailing comma, so the name list expands straight into the array's
// initialisers, in list order.
#define AS_STRING(name) #name,
const char* const kForwardedNames[] = {PROFILESHIM_FORWARDED_NAMES(AS_STRING)};
#undef AS_STRING

// The name is a copy because the file image it is read from is freed when ExportedFunctions
// returns. The type is the symbol's STT_ value.
struct Exported {
  std::string name;
  unsigned type;
};

// Defined, global, visible function symbols of a shared object's dynamic
// symbol table, read from the file.
std::vector<Exported> ExportedFunctions(const char* path) {
  std::vector<Exported> found;
  // A file that can't be opened gives an empty list, which the export test then reports as a
  // mismatch with the expected names.
  FILE* file = fopen(path, "rb");
  if (!file)
    return found;
  std::vector<unsigned char> image;
  unsigned char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
    image.insert(image.end(), chunk, chunk + got);
  fclose(file);
  if (image.size() < sizeof(ElfW(Ehdr)))
    return found;
  const ElfW(Ehdr)* header = reinterpret_cast<const ElfW(Ehdr)*>(image.data());
  const ElfW(Shdr)* sections = reinterpret_cast<const ElfW(Shdr)*>(image.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    // Only the dynamic table counts: it is what the loader searches, while a full symbol table may
    // also list names internal to the library.
    if (sections[i].sh_type != SHT_DYNSYM)
      continue;
    const ElfW(Sym)* symbols =
        reinterpret_cast<const ElfW(Sym)*>(image.data() + sections[i].sh_offset);
    // For a symbol table section, sh_link is the index of the string table that holds its names,
    // and st_name is an offset into that table.
    const char* names =
        reinterpret_cast<const char*>(image.data() + sections[sections[i].sh_link].sh_offset);
    size_t count = sections[i].sh_size / sizeof(ElfW(Sym));
    for (size_t s = 0; s < count; ++s) {
      // st_info packs two values: the low four bits are the type and the high four the binding.
      // For example 0x1A is type 10 (STT_GNU_IFUNC) with binding 1 (STB_GLOBAL).
      unsigned type = ELF64_ST_TYPE(symbols[s].st_info);
      unsigned bind = ELF64_ST_BIND(symbols[s].st_info);
      bool function = type == STT_FUNC || type == STT_GNU_IFUNC;
      // Undefined symbols are the library's imports, so they are skipped. Weak functions pass as
      // well as global ones, since only local binding is turned away; hidden and protected symbols
      // fail the visibility test.
      if (function && symbols[s].st_shndx != SHN_UNDEF && bind != STB_LOCAL &&
          ELF64_ST_VISIBILITY(symbols[s].st_other) == STV_DEFAULT)
        found.push_back({names + symbols[s].st_name, type});
    }
  }
  return found;
}

// Opens both libraries before each test. Opening one that is already loaded yields the same
// handle, so the tests share one copy of each library and its state, including the call log.
class ProfileShimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_GLOBAL offers rastercore's symbols to libraries loaded later. RTLD_NOW makes an
    // unresolved name fail here, with dlerror's text, instead of at a first call.
    core = dlopen(RASTERCORE_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(core, nullptr) << dlerror();
    // RTLD_LOCAL keeps the shim's identical names out of the global lookup scope, so tests reach
    // them only through this handle.
    shim = dlopen(PROFILESHIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(shim, nullptr) << dlerror();
  }
  // Both stay loaded: the display made through the shim lives in rastercore
  // until the process ends.
  template <typename Fn>
  Fn Core(const char* name) {
    // A missing name comes back as null, so callers check the pointer before calling it.
    return reinterpret_cast<Fn>(dlsym(core, name));
  }
  void* shim = nullptr;
  void* core = nullptr;
};

TEST(ProfileShimNames, TheHundredAndTwoNamesInOrdinalOrder) {
  // Both lengths are asserted first because the loop indexes the two arrays up to 101. Index i is
  // ordinal i + 1: glActiveTexture at index 25 has ordinal 26.
  ASSERT_EQ(sizeof kForwardedNames / sizeof kForwardedNames[0], 102u);
  ASSERT_EQ(sizeof kExpectedNames / sizeof kExpectedNames[0], 102u);
  for (int i = 0; i < 102; ++i)
    EXPECT_STREQ(kForwardedNames[i], kExpectedNames[i]) << "ordinal " << i + 1;
}

// The file's own table is read because dlsym would also find names in the shim's dependencies. The
// loop catches extra names and wrong types, and the final set comparison catches missing ones.
TEST(ProfileShimNames, ExportsExactlyTheForwardersAsIndirectFunctions) {
  std::set<std::string> expected(std::begin(kExpectedNames), std::end(kExpectedNames));
  std::set<std::string> seen;
  for (const Exported& e : ExportedFunctions(PROFILESHIM_LIBRARY)) {
    if (e.name == "_init" || e.name == "_fini")
      continue;  // the platform runtime's start-up code
    EXPECT_TRUE(expected.count(e.name)) << "unexpected export " << e.name;
    // For an indirect function the loader runs a resolver and binds the name to the address it
    // returns, so a caller jumps straight to the target.
    EXPECT_EQ(e.type, unsigned(STT_GNU_IFUNC)) << e.name;
    seen.insert(e.name);
  }
  EXPECT_EQ(seen, expected);
}

TEST_F(ProfileShimTest, EveryNameResolvesToRastercoresFunction) {
  for (const char* name : kExpectedNames) {
    // dlsym runs the resolver of an indirect function and returns its result, which is why the two
    // addresses can be equal. An ordinary wrapper function would have an address of its own and
    // fail here.
    void* forwarded = dlsym(shim, name);
    void* target = dlsym(core, name);
    EXPECT_NE(target, nullptr) << name << " missing from rastercore";
    EXPECT_EQ(forwarded, target) << name;
  }
}

TEST_F(ProfileShimTest, FloatEntryPointsAreNotExported) {
  const char* const floats[] = {"glClearColor", "glOrthof", "glLoadMatrixf", "glTranslatef"};
  for (const char* name : floats) {
    // rastercore has them; the shim's own symbols do not include them.
    void* found = dlsym(shim, name);
    Dl_info info;
    // A lookup through the shim's handle also searches its dependencies, so finding a float name
    // is no failure in itself. What matters is which file dladdr says the address belongs to; a
    // name not found at all passes too.
    if (found && dladdr(found, &info)) {
      EXPECT_STRNE(strrchr(info.dli_fname, '/') + 1, "libprofileshim.so") << name;
    }
  }
  EXPECT_NE(dlsym(core, "glClearColor"), nullptr);
}

TEST_F(ProfileShimTest, CallsThroughTheShimReachRastercore) {
  auto clearColor =
      reinterpret_cast<void (*)(GLfixed, GLfixed, GLfixed, GLfixed)>(dlsym(shim, "glClearColorx"));
  auto getDisplay =
      reinterpret_cast<EGLDisplay (*)(EGLNativeDisplayType)>(dlsym(shim, "eglGetDisplay"));
  ASSERT_NE(clearColor, nullptr);
  ASSERT_NE(getDisplay, nullptr);
  Dl_info info;
  // The pointer was obtained from the shim, yet its address must lie inside rastercore's file,
  // because the name resolves to the target itself.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(clearColor), &info), 0);
  EXPECT_STREQ(strrchr(info.dli_fname, '/') + 1, RASTERCORE_SONAME);

  auto enable = Core<void (*)(int)>("rcCallLogEnable");
  auto clear = Core<void (*)()>("rcCallLogClear");
  auto count = Core<int (*)()>("rcCallLogCount");
  auto name = Core<const char* (*)(int)>("rcCallLogName");
  // Takes the index of the logged call, then the index of the argument within it.
  auto arg = Core<intptr_t (*)(int, int)>("rcCallLogArg");
  ASSERT_TRUE(enable && clear && count && name && arg);
  enable(1);
  clear();
  getDisplay(EGL_DEFAULT_DISPLAY);
  // The values are 16.16 fixed point: 0x10000 is 1.0 and 0x8000 is 0.5. Red and green differ so
  // that swapped arguments would show in the log.
  clearColor(0x10000, 0x8000, 0, 0x10000);
  enable(0);
  // Each flag stays true once its call has been seen, so other entries in the log and their order
  // do not matter.
  bool sawDisplay = false;
  bool sawClear = false;
  for (int i = 0; i < count(); ++i) {
    std::string called = name(i);
    sawDisplay = sawDisplay || called == "eglGetDisplay";
    if (called == "glClearColorx") {
      sawClear = true;
      EXPECT_EQ(arg(i, 0), 0x10000);
      EXPECT_EQ(arg(i, 1), 0x8000);
    }
  }
  EXPECT_TRUE(sawDisplay);
  EXPECT_TRUE(sawClear);
}

}  // namespace
