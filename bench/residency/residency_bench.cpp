// Cost of moving a whole surface between memory and GL, as a frame does when
// it is drawn in memory and presented (upload), or drawn through GL and then
// needed in memory (read-back). Sizes: 240 x 320 and 640 x 480.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include "lvbenchcontext.h"
#include "lvimage.h"

namespace {

// A pbuffer on configuration 4, current with a GL ES context and a drawing
// context, and a surface image with memory of the same size.
class Surface {
 public:
  Surface(int w, int h) : gl(w, h) {
    image = lvbench::NewSurfaceImage(w, h, true);
    ok = gl.ok() && image != nullptr;
    if (image) {
      image->AddRef();
      image->SetStorageState(LV_IMAGE_IN_MEMORY);
    }
  }
  ~Surface() {
    if (image && image->Release() == 0)
      delete image;
  }

  bool ok = false;
  lvImage* image = nullptr;

 private:
  lvbench::DrawingContext gl;
};

void Upload(benchmark::State& state) {
  Surface s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!s.ok) {
    state.SkipWithError("no GL surface");
    return;
  }
  for (auto _ : state) {
    s.image->UploadToGL();
    glFinish();  // the upload has landed, as before a swap
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void ReadBack(benchmark::State& state) {
  Surface s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!s.ok) {
    state.SkipWithError("no GL surface");
    return;
  }
  for (auto _ : state)
    s.image->DownloadFromGL();
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// One frame of each: the memory pixels go to GL, then come back.
void UploadAndReadBack(benchmark::State& state) {
  Surface s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!s.ok) {
    state.SkipWithError("no GL surface");
    return;
  }
  for (auto _ : state) {
    s.image->SyncStorage(LV_IMAGE_IN_GL, false);
    s.image->SyncStorage(LV_IMAGE_IN_MEMORY, false);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

BENCHMARK(Upload)->Args({240, 320})->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBack)->Args({240, 320})->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(UploadAndReadBack)->Args({240, 320})->Args({640, 480})->Unit(benchmark::kMillisecond);

}  // namespace
