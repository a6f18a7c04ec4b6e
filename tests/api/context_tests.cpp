// The drawing context's construction and teardown and its object sets.
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <wincore/testhooks.h>

#include <random>
#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvimage.h"
#include "lvobjectset.h"
#include "lvpixelformat.h"

namespace {

// A counted object that records how many of its kind are alive.
class Counted : public lvHeapObject {
 public:
  Counted() { ++alive; }
  ~Counted() { --alive; }
  void AddRef() { ++refCount; }
  int Release() { return --refCount; }

  int refCount = 0;
  static int alive;
};
int Counted::alive = 0;

VGHandle HandleOf(const void* object) {
  return reinterpret_cast<VGHandle>(object);
}

VGContext* const kOwnerA = reinterpret_cast<VGContext*>(0x1000);
VGContext* const kOwnerB = reinterpret_cast<VGContext*>(0x2000);

class ObjectSetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    while (Counted* object = set.FindOwnedBy(kOwnerA))
      set.Remove(object);
    while (Counted* object = set.FindOwnedBy(kOwnerB))
      set.Remove(object);
    EXPECT_EQ(Counted::alive, 0);
  }
  lvObjectSet<Counted> set;
};

TEST_F(ObjectSetTest, AddHoldsTheCreatorsReferenceAndRemoveDropsIt) {
  Counted* object = new Counted();
  ASSERT_TRUE(set.Add(object, kOwnerA));
  EXPECT_EQ(object->refCount, 1);
  EXPECT_TRUE(set.Contains(HandleOf(object)));
  set.Remove(object);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_FALSE(set.Contains(HandleOf(object)));
}

TEST_F(ObjectSetTest, AnObjectHeldElsewhereSurvivesRemoval) {
  Counted* object = new Counted();
  ASSERT_TRUE(set.Add(object, kOwnerA));
  object->AddRef();  // e.g. a paint using it as its pattern
  set.Remove(object);
  EXPECT_FALSE(set.Contains(HandleOf(object)));
  EXPECT_EQ(Counted::alive, 1);
  EXPECT_EQ(object->refCount, 1);
  EXPECT_EQ(object->Release(), 0);
  delete object;
}

TEST_F(ObjectSetTest, RemovingAnUnlistedObjectReleasesNothing) {
  Counted* listed = new Counted();
  ASSERT_TRUE(set.Add(listed, kOwnerA));
  Counted stranger;
  stranger.refCount = 1;
  set.Remove(&stranger);  // a caller error: reported, and nothing is released
  EXPECT_EQ(stranger.refCount, 1);
  EXPECT_EQ(listed->refCount, 1);
  EXPECT_TRUE(set.Contains(HandleOf(listed)));
}

TEST_F(ObjectSetTest, RemovalKeepsCreationOrderAndOwnership) {
  std::vector<Counted*> objects;
  for (int i = 0; i < 6; ++i) {
    objects.push_back(new Counted());
    ASSERT_TRUE(set.Add(objects.back(), i % 2 ? kOwnerB : kOwnerA));
  }
  EXPECT_EQ(set.FindOwnedBy(kOwnerA), objects[0]);
  EXPECT_EQ(set.FindOwnedBy(kOwnerB), objects[1]);
  set.Remove(objects[2]);
  set.Remove(objects[0]);
  set.Remove(objects[5]);
  EXPECT_EQ(set.Size(), 3);
  EXPECT_EQ(set.FindOwnedBy(kOwnerA), objects[4]);
  EXPECT_EQ(set.FindOwnedBy(kOwnerB), objects[1]);
  for (int i : {1, 3, 4})
    EXPECT_TRUE(set.Contains(HandleOf(objects[i])));
  for (int i : {0, 2, 5})
    EXPECT_FALSE(set.Contains(HandleOf(objects[i])));
  EXPECT_EQ(Counted::alive, 3);
}

TEST_F(ObjectSetTest, AFailedAddChangesNothing) {
  Counted* object = new Counted();
  wcFailAllocationsAfter(0);
  const bool added = set.Add(object, kOwnerA);
  wcFailAllocationsAfter(-1);
  EXPECT_FALSE(added);
  EXPECT_EQ(object->refCount, 0);
  EXPECT_EQ(set.Size(), 0);
  EXPECT_FALSE(set.Contains(HandleOf(object)));
  delete object;
}

// Many objects of two owners added and removed in a seeded random order:
// after every step the set answers like a plain list in creation order.
TEST_F(ObjectSetTest, AgreesWithAPlainListThroughRandomAddsAndRemoves) {
  std::mt19937 rng(77);
  struct Listed {
    Counted* object;
    VGContext* owner;
  };
  std::vector<Listed> model;
  std::vector<Counted*> gone;  // removed but kept alive, so addresses are not reused
  for (int step = 0; step < 3000; ++step) {
    if (model.empty() || rng() % 3 != 0) {
      Counted* object = new Counted();
      VGContext* owner = rng() % 2 ? kOwnerA : kOwnerB;
      ASSERT_TRUE(set.Add(object, owner));
      model.push_back({object, owner});
    } else {
      size_t pick = rng() % model.size();
      Counted* object = model[pick].object;
      object->AddRef();
      gone.push_back(object);
      set.Remove(object);
      model.erase(model.begin() + long(pick));
    }
    ASSERT_EQ(set.Size(), int(model.size()));
    for (VGContext* owner : {kOwnerA, kOwnerB}) {
      Counted* first = nullptr;
      for (const Listed& l : model) {
        if (l.owner == owner) {
          first = l.object;
          break;
        }
      }
      ASSERT_EQ(set.FindOwnedBy(owner), first) << step;
    }
    if (step % 97 == 0) {
      for (const Listed& l : model)
        ASSERT_TRUE(set.Contains(HandleOf(l.object))) << step;
      for (Counted* g : gone)
        ASSERT_FALSE(set.Contains(HandleOf(g))) << step;
    }
  }
  for (Counted* g : gone) {
    EXPECT_EQ(g->Release(), 0);
    delete g;
  }
}

// A teardown removes an owner's objects first created first, leaves the other
// owner's entries in their order, and also takes objects listed while it runs.
class Recorder : public lvHeapObject {
 public:
  Recorder(std::vector<int>* log, int id) : log(log), id(id) {}
  void AddRef() { ++refCount; }
  int Release() {
    log->push_back(id);
    if (addOnRelease) {
      lvObjectSet<Recorder>* set = addOnRelease;
      addOnRelease = nullptr;
      Recorder* late = new Recorder(log, 100 + id);
      if (!set->Add(late, kOwnerA))
        delete late;
    }
    return --refCount;
  }
  std::vector<int>* log;
  int id;
  int refCount = 0;
  lvObjectSet<Recorder>* addOnRelease = nullptr;  // lists a new object from Release
};

TEST(ObjectSetTeardown, RemovesOwnedObjectsInCreationOrder) {
  std::vector<int> log;
  lvObjectSet<Recorder> set;
  std::vector<Recorder*> objects;
  for (int i = 0; i < 9; ++i) {
    objects.push_back(new Recorder(&log, i));
    ASSERT_TRUE(set.Add(objects.back(), i % 3 == 1 ? kOwnerB : kOwnerA));
  }
  set.Remove(objects[3]);
  objects[2]->addOnRelease = &set;
  set.RemoveOwnedBy(kOwnerA);
  EXPECT_EQ(log, std::vector<int>({3, 0, 2, 5, 6, 8, 102}));
  EXPECT_EQ(set.Size(), 3);
  EXPECT_EQ(set.FindOwnedBy(kOwnerA), nullptr);
  EXPECT_EQ(set.FindOwnedBy(kOwnerB), objects[1]);
  for (int i : {1, 4, 7})
    EXPECT_TRUE(set.Contains(HandleOf(objects[i])));
  set.Remove(objects[1]);
  EXPECT_EQ(set.FindOwnedBy(kOwnerB), objects[4]);
  set.RemoveOwnedBy(kOwnerB);
  EXPECT_EQ(set.Size(), 0);
  EXPECT_EQ(log, std::vector<int>({3, 0, 2, 5, 6, 8, 102, 1, 4, 7}));
}

TEST_F(ObjectSetTest, AFailedGrowthOfTheIndexChangesNothing) {
  std::vector<Counted*> objects;
  // Add until an Add needs the index to grow, with allocations failing.
  for (int i = 0; i < 100; ++i) {
    Counted* object = new Counted();
    wcFailAllocationsAfter(0);
    const bool added = set.Add(object, kOwnerA);
    wcFailAllocationsAfter(-1);
    if (!added) {
      EXPECT_EQ(object->refCount, 0);
      EXPECT_EQ(set.Size(), int(objects.size()));
      EXPECT_FALSE(set.Contains(HandleOf(object)));
      for (Counted* o : objects)
        EXPECT_TRUE(set.Contains(HandleOf(o)));
      ASSERT_TRUE(set.Add(object, kOwnerA));  // and it works once memory is there
    }
    objects.push_back(object);
  }
  EXPECT_EQ(set.Size(), 100);
}

lvImage* MakeImage() {
  return lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 4, 4,
                         VG_IMAGE_QUALITY_FASTER);
}

TEST(ContextTest, HandlesAreValidOnlyForTheirKindAndContext) {
  VGContext* a = VGContext::Create(nullptr);
  VGContext* b = VGContext::Create(nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  lvImage* image = MakeImage();
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(a->imageSet->Add(image, a));
  const VGHandle handle = HandleOf(image);
  EXPECT_TRUE(a->IsValidImage(handle));
  EXPECT_FALSE(a->IsValidPath(handle));
  EXPECT_FALSE(a->IsValidPaint(handle));
  EXPECT_FALSE(a->IsValidFont(handle));
  EXPECT_FALSE(a->IsValidMaskLayer(handle));
  EXPECT_FALSE(b->IsValidImage(handle));
  EXPECT_FALSE(a->IsValidImage(VG_INVALID_HANDLE));
  delete b;
  delete a;  // deletes the image it alone held (sanitizer builds check)
}

TEST(ContextTest, TeardownReleasesOwnedObjectsAndSparesOtherHolders) {
  VGContext* ctx = VGContext::Create(nullptr);
  ASSERT_NE(ctx, nullptr);
  lvImage* alone = MakeImage();
  lvImage* shared = MakeImage();
  ASSERT_TRUE(alone && shared);
  ASSERT_TRUE(ctx->imageSet->Add(alone, ctx));
  ASSERT_TRUE(ctx->imageSet->Add(shared, ctx));
  shared->AddRef();  // held by something outside the context
  delete ctx;
  EXPECT_EQ(shared->GetRefCount(), 1);
  EXPECT_EQ(shared->Release(), 0);
  delete shared;
}

TEST(ContextTest, SharedSetsOutliveTheSharingContext) {
  VGContext* first = VGContext::Create(nullptr);
  ASSERT_NE(first, nullptr);
  VGContext* second = VGContext::Create(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->imageSet, first->imageSet);
  EXPECT_EQ(first->pathSet->GetRefCount(), 2);
  lvImage* mine = MakeImage();
  lvImage* theirs = MakeImage();
  ASSERT_TRUE(mine && theirs);
  ASSERT_TRUE(first->imageSet->Add(mine, first));
  ASSERT_TRUE(second->imageSet->Add(theirs, second));
  EXPECT_TRUE(second->IsValidImage(HandleOf(mine)));
  delete second;
  EXPECT_TRUE(first->IsValidImage(HandleOf(mine)));
  EXPECT_EQ(first->imageSet->Size(), 1);
  EXPECT_EQ(first->maskLayerSet->GetRefCount(), 1);
  delete first;
}

TEST(ContextTest, CreationFailsCleanlyAtEveryAllocation) {
  // Fail the n-th allocation of the construction for every n until one
  // construction gets all it needs.
  VGContext* ctx = nullptr;
  int failures = 0;
  for (long n = 0; n < 64 && !ctx; ++n) {
    wcFailAllocationsAfter(n);
    ctx = VGContext::Create(nullptr);
    wcFailAllocationsAfter(-1);
    if (!ctx)
      ++failures;
  }
  ASSERT_NE(ctx, nullptr);
  EXPECT_GE(failures, 8);  // the context, its tessellator, the scratch block and five sets
  EXPECT_EQ(ctx->error, VG_NO_ERROR);
  EXPECT_NE(ctx->glScratch, nullptr);
  delete ctx;
}

TEST(FrameHelpers, Alignment) {
  EXPECT_FALSE(lvIsAligned(reinterpret_cast<void*>(6), 4));
  EXPECT_TRUE(lvIsAligned(reinterpret_cast<void*>(6), 2));
  EXPECT_TRUE(lvIsAligned(reinterpret_cast<void*>(7), 1));
  EXPECT_FALSE(lvIsAligned(reinterpret_cast<void*>(7), 2));
  EXPECT_TRUE(lvIsAligned(reinterpret_cast<void*>(12), 4));
  EXPECT_TRUE(lvIsAligned(nullptr, 4));
  EXPECT_FALSE(lvIsImageInUse(nullptr));
}

TEST(FrameHelpers, ElementReadersAndWriters) {
  const VGint ints[2] = {7, -3};
  const VGfloat floats[2] = {-2.9f, 1.5f};
  EXPECT_EQ(lvReadValueInt(ints, LV_VALUE_INT, 2, 1), -3);
  EXPECT_EQ(lvReadValueInt(ints, LV_VALUE_INT, 1, 1), 0);  // past the count
  EXPECT_EQ(lvReadValueInt(nullptr, LV_VALUE_INT, 2, 0), 0);
  EXPECT_EQ(lvReadValueInt(floats, LV_VALUE_FLOAT, 2, 0), -2);
  EXPECT_EQ(lvReadValueNumber(floats, LV_VALUE_FLOAT, 2, 1), lvNumber::OneAndHalf);
  EXPECT_EQ(lvReadValueNumber(ints, LV_VALUE_INT, 2, 0), lvNumber::FromRaw(7 << 16));
  EXPECT_EQ(lvReadValueNumber(ints, LV_VALUE_INT, 2, 2), lvNumber::Zero);

  VGint out[2] = {99, 99};
  lvWriteValueNumber(out, LV_VALUE_INT, 1, 0, lvNumber::FromRaw(-0x8000));  // -0.5
  lvWriteValueNumber(out, LV_VALUE_INT, 1, 1, lvNumber::One);               // past the count
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(out[1], 99);
  VGfloat fout[1] = {0};
  lvWriteValueInt(fout, LV_VALUE_FLOAT, 1, 0, -12);
  EXPECT_EQ(fout[0], -12.0f);
}

}  // namespace
