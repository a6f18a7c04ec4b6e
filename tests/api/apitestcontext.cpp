#include "apitestcontext.h"

#include "lvapiframe.h"
#include "lvcontext.h"

void ApiTest::SetUp() {
  context = VGContext::Create(nullptr);
  ASSERT_NE(context, nullptr);
  lvMakeContextCurrent(context);
}

void ApiTest::TearDown() {
  lvMakeContextCurrent(nullptr);
  delete context;
}
