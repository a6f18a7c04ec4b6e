// vgGetError, vgGetString and vgHardwareQuery.
#include <string>

#include "apitestcontext.h"

namespace {

using QueryTest = ApiTest;

// Building a std::string from a null pointer is undefined, so null becomes "(null)" and a missing
// string shows up as an ordinary mismatch.
std::string Text(const VGubyte* s) {
  return s ? reinterpret_cast<const char*>(s) : "(null)";
}

TEST_F(QueryTest, StringsAreTheLibrarysOwn) {
  EXPECT_EQ(Text(vgGetString(VG_VENDOR)), "Lorvane");
  EXPECT_EQ(Text(vgGetString(VG_RENDERER)),
            "lvcanvas 1.1 GLES Accelerated Implementation Dec 12 2007");
  EXPECT_EQ(Text(vgGetString(VG_VERSION)), "1.1");
  EXPECT_EQ(Text(vgGetString(VG_EXTENSIONS)), "");
  // These two values lie just above and just below the four defined names.
  EXPECT_EQ(vgGetString(static_cast<VGStringID>(0x2304)), nullptr);
  EXPECT_EQ(vgGetString(static_cast<VGStringID>(0x22FF)), nullptr);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);  // an unknown name records nothing
}

TEST_F(QueryTest, GetErrorReadsAndClears) {
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  // Zero is outside the blend mode range, so both calls fail. A single read then clears the state,
  // which shows that errors are not queued.
  vgSeti(VG_BLEND_MODE, 0);
  vgSeti(VG_BLEND_MODE, 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// The fields are plain VGint so that the table can also hold keys and settings outside the
// enumerations.
struct Query {
  VGint key;
  VGint setting;
  bool legal;
};

const Query kQueries[] = {
    {VG_PATH_DATATYPE_QUERY, VG_PATH_DATATYPE_S_8, true},
    {VG_PATH_DATATYPE_QUERY, VG_PATH_DATATYPE_F, true},
    {VG_PATH_DATATYPE_QUERY, 4, false},
    {VG_PATH_DATATYPE_QUERY, -1, false},
    {VG_IMAGE_FORMAT_QUERY, VG_sRGBX_8888, true},
    {VG_IMAGE_FORMAT_QUERY, VG_A_4, true},
    {VG_IMAGE_FORMAT_QUERY, VG_sARGB_1555, true},
    {VG_IMAGE_FORMAT_QUERY, VG_lABGR_8888_PRE, true},
    {VG_IMAGE_FORMAT_QUERY, 15, false},
    {VG_IMAGE_FORMAT_QUERY, 67, false},  // no ARGB form of 565
    {VG_IMAGE_FORMAT_QUERY, 202, false},
    {VG_IMAGE_FORMAT_QUERY, -1, false},
    {0x2102, 0, false},
    {0, 0, false},
};

TEST_F(QueryTest, HardwareQueryIsNeverAcceleratedAndChecksItsArguments) {
  for (const Query& q : kQueries) {
    SCOPED_TRACE(::testing::Message()
                 << "key 0x" << std::hex << q.key << " setting " << std::dec << q.setting);
    // The result is the same for legal and illegal rows, so the recorded error is what tells them
    // apart. Reading it also clears it for the next row.
    EXPECT_EQ(vgHardwareQuery(static_cast<VGHardwareQueryType>(q.key), q.setting),
              VG_HARDWARE_UNACCELERATED);
    EXPECT_EQ(vgGetError(), q.legal ? VG_NO_ERROR : VG_ILLEGAL_ARGUMENT_ERROR);
  }
}

TEST(QueryWithoutContext, NeutralResults) {
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
  // Setting 4 is illegal with a context, yet the error read below is still the missing context.
  // Reading that error does not clear it.
  EXPECT_EQ(vgHardwareQuery(VG_PATH_DATATYPE_QUERY, 4), VG_HARDWARE_UNACCELERATED);
  EXPECT_EQ(vgGetString(VG_VENDOR), nullptr);
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
}

}  // namespace
