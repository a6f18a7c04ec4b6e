// The lighting latch is process-wide and set once: this program holds the
// only test so that nothing turns lighting on before it.
#include "drivertestfixture.h"

namespace {

using namespace drivertest;

class LightingLatchTest : public DriverTest {};

TEST_F(LightingLatchTest, FirstRequestToLightIsNotActedOn) {
  Run(CommandBuffer().RenderState(37, 1));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  // The latch holds for every context from now on.
  PdHandle other = NewContext(1);
  Run(CommandBuffer().RenderState(37, 1), other);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  Run(CommandBuffer().RenderState(37, 0));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  Run(CommandBuffer().RenderState(37, 1));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  PdDestroyContextBlock destroy = {other, E_FAIL};
  table.destroyContext(&destroy);
}

}  // namespace
