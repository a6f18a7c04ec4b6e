// vgFlush and vgFinish hand over to the platform GL when a context is current.
#include <rastercore/testing.h>

#include <string>
#include <vector>

#include "apitestcontext.h"
#include "lvapiframe.h"

namespace {

// Copies the logged names in recorded order, so a single comparison checks which GL calls were
// made, how many there were and in what sequence.
std::vector<std::string> LoggedCalls() {
  std::vector<std::string> names;
  for (int i = 0; i < rcCallLogCount(); ++i)
    names.push_back(rcCallLogName(i));
  return names;
}

class FlushTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // Clearing follows the base SetUp, so calls made while the fixture prepares itself cannot show
    // up in a test's list.
    rcCallLogClear();
    rcCallLogEnable(1);
  }
  void TearDown() override {
    rcCallLogEnable(0);
    rcCallLogClear();
    ApiTest::TearDown();
  }
};

TEST_F(FlushTest, FlushAndFinishReachTheGL) {
  vgFlush();
  vgFinish();
  EXPECT_EQ(LoggedCalls(), (std::vector<std::string>{"glFlush", "glFinish"}));
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(FlushTest, WithoutAContextNothingIsCalled) {
  lvMakeContextCurrent(nullptr);
  vgFlush();
  vgFinish();
  EXPECT_TRUE(LoggedCalls().empty());
  lvMakeContextCurrent(context);
}

}  // namespace
