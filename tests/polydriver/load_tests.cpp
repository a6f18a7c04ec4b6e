// Loading and unloading the driver library: attach needs the heap's mapping,
// detach gives it back.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wincore/dllentry.h>
#include <wincore/testhooks.h>

namespace {

TEST(DriverLoad, AttachFailsWithoutTheHeapMapping) {
  int live = wcLiveFileMappings();
  wcFailFileMappings(TRUE);
  void* library = dlopen(POLYDRIVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  wcFailFileMappings(FALSE);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_FALSE(wcModuleAttachResult("polydriver"));
  EXPECT_EQ(wcLiveFileMappings(), live);
  dlclose(library);
}

TEST(DriverLoad, AttachMapsTheHeapAndDetachReleasesIt) {
  int live = wcLiveFileMappings();
  void* library = dlopen(POLYDRIVER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_TRUE(wcModuleAttachResult("polydriver"));
  EXPECT_EQ(wcLiveFileMappings(), live + 1);
  EXPECT_NE(dlsym(library, "D3DM_Initialize"), nullptr);
  EXPECT_EQ(dlsym(library, "DllMain"), nullptr);  // only the one export
  dlclose(library);
  EXPECT_EQ(wcLiveFileMappings(), live);
}

}  // namespace
