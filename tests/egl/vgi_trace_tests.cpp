// Allocation failures of the EGL-side interface: the trace message each one sends, and
// that nothing half-made is left behind.
#include <string.h>
#include <tracehub.h>
#include <wincore/testhooks.h>

#include <string>
#include <vector>

#include "vgfixture.h"

namespace egltest {
namespace {

using VgiTraceTest = VgEglTest;

// The message of the unit's descriptor for `line`, as sent: mask 8, the unit's source
// file and the three words 0.
void ExpectDescriptor(int index, unsigned line, const char* text) {
  TraceMessage m;
  ASSERT_TRUE(thMessage(index, &m));
  EXPECT_EQ(m.line, line);
  EXPECT_EQ(m.mask, 8u);
  EXPECT_STREQ(m.message, text);
  ASSERT_NE(m.sourcePath, nullptr);
  const std::string path = m.sourcePath;
  const std::string unit = "lvegl2vginterfaceprocs.cpp";
  ASSERT_GE(path.size(), unit.size());
  EXPECT_EQ(path.substr(path.size() - unit.size()), unit);
  EXPECT_EQ(m.arguments[0], 0u);
  EXPECT_EQ(m.arguments[1], 0u);
  EXPECT_EQ(m.arguments[2], 0u);
}

TEST_F(VgiTraceTest, RecordAllocationFailuresSendTheirMessage) {
  FakeRecord record;
  thClearMessages();
  wcFailAllocationsAfter(0);
  EXPECT_EQ(vgiInitDisplay(&record), 0);
  EXPECT_EQ(vgiAllocNewSurface(0, &record, 4, 4, 0), 0);
  EXPECT_EQ(vgiInitContext(display_, &record, nullptr), 0);
  wcFailAllocationsAfter(-1);
  EXPECT_EQ(vgiInitContext(display_, nullptr, nullptr), 0);
  ASSERT_EQ(thMessageCount(), 4);
  ExpectDescriptor(0, 350, "[lvEGL2VGInterfaceProcs] new VGEGLDisplay ---");
  ExpectDescriptor(1, 509, "[lvEGL2VGInterfaceProcs] new VGEGLSurface()");
  ExpectDescriptor(2, 194, "[lvEGL2VGInterfaceProcs] malloc VGEGLContext");
  ExpectDescriptor(3, 184, "\r\n vgiInitContext EXIT on (NULL == eglContext) ");
  for (uintptr_t word : record.words)
    EXPECT_EQ(word, 0u);
}

TEST_F(VgiTraceTest, DrawingContextFailureDestroysTheGlContext) {
  // The record is the first allocation; every later one fails.
  FakeRecord context;
  thClearMessages();
  StartLog();
  wcFailAllocationsAfter(1);
  EXPECT_EQ(vgiInitContext(display_, &context, nullptr), 0);
  wcFailAllocationsAfter(-1);
  ASSERT_EQ(thMessageCount(), 2);
  ExpectDescriptor(0, 223, "[lvEGL2VGInterfaceProcs] new VGContext()");
  ExpectDescriptor(1, 226, "[lvEGL2VGInterfaceProcs] free context");
  EXPECT_EQ(CountLogged("eglCreateContext"), 1);
  EXPECT_EQ(CountLogged("eglDestroyContext"), 1);
  EXPECT_EQ(context.words[4], 0u);
  EXPECT_EQ(context.words[5], 0u);
}

// Fails the allocations of a surface allocator from the n-th on, for n = 0, 1, ... until
// the allocator succeeds. Every failure returns 0 with EGL_BAD_ALLOC, sends one of the
// two messages of the allocator and destroys the GL surface it made; together the
// failures reach both messages.
void SweepSurfaceFailures(VgEglTest* test, EGLDisplay display, EGLConfig config, bool window,
                          void* nativeWindow) {
  const unsigned imageLine = window ? 619 : 731;
  const unsigned drawableLine = window ? 626 : 738;
  const char* createName = window ? "eglCreateWindowSurface" : "eglCreatePbufferSurface";
  bool sawImage = false, sawDrawable = false, succeeded = false;
  for (long n = 0; n < 64 && !succeeded; ++n) {
    SCOPED_TRACE(testing::Message() << "allocations allowed: " << n);
    FakeRecord surface;
    surface.words[3] = reinterpret_cast<uintptr_t>(nativeWindow);
    ASSERT_EQ(vgiAllocNewSurface(0, &surface, 4, 4, 0), 1);
    thClearMessages();
    rcCallLogClear();
    rcCallLogEnable(1);
    EGLint error = EGL_SUCCESS;
    wcFailAllocationsAfter(n);
    const int made = window
                         ? vgiAllocWindowSurface(display, config, &surface, 4, 4, nullptr, &error)
                         : vgiAllocPBufferSurface(display, config, &surface, 4, 4, nullptr, &error);
    wcFailAllocationsAfter(-1);
    rcCallLogEnable(0);
    int creates = 0, destroys = 0;
    for (int i = 0; i < rcCallLogCount(); ++i) {
      creates += std::string(createName) == rcCallLogName(i);
      destroys += std::string("eglDestroySurface") == rcCallLogName(i);
    }
    if (made) {
      succeeded = true;
      EXPECT_EQ(thMessageCount(), 0);
      EXPECT_NE(surface.words[6], 0u);
    } else {
      EXPECT_EQ(error, EGL_BAD_ALLOC);
      ASSERT_EQ(thMessageCount(), 1);
      TraceMessage m;
      ASSERT_TRUE(thMessage(0, &m));
      EXPECT_TRUE(m.line == imageLine || m.line == drawableLine) << m.line;
      sawImage |= m.line == imageLine;
      sawDrawable |= m.line == drawableLine;
      EXPECT_EQ(creates, destroys);
      EXPECT_EQ(surface.words[6], 0u);
    }
    vgiDeleteSurfaceMem(display, 0, &surface);
  }
  (void)test;
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(sawImage);
  EXPECT_TRUE(sawDrawable);
}

TEST_F(VgiTraceTest, PbufferImageAndDrawableFailuresReleaseTheSurface) {
  SweepSurfaceFailures(this, display_, config_, false, nullptr);
}

TEST_F(VgiTraceTest, WindowImageAndDrawableFailuresReleaseTheSurface) {
  rcNativeWindow* window = rcCreateNativeWindow(4, 4);
  ASSERT_NE(window, nullptr);
  windows_.push_back(window);
  SweepSurfaceFailures(this, display_, config_, true,
                       reinterpret_cast<void*>(rcNativeWindowHandle(window)));
}

}  // namespace
}  // namespace egltest
