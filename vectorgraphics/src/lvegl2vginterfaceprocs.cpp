// The vgi functions: the library's records behind the platform's EGL records,
// the GL ES objects made for them, binding and presenting.
#include "lvegl2vginterfaceprocs.h"

#include <rastercore/private.h>
#include <tracehub.h>

#include "lvapi_image.h"
#include "lvapiframe.h"
#include "lvcolor.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvimage.h"
#include "lvmemory.h"
#include "lvsamplebuffer.h"

VGEGLContext* lvCurrentVGEGLContext = NULL;

namespace {

// ---- Trace messages: constant descriptors sent through msg_send_3.

const char kSourcePath[] = __FILE__;
const uint32_t kTraceMask = 8;

#define LV_TRACE_DESCRIPTOR(name, line, text) \
  const TraceDescriptor name = {line, 0, kTraceMask, text, kSourcePath}

LV_TRACE_DESCRIPTOR(kTraceNullContext, 184, "\r\n vgiInitContext EXIT on (NULL == eglContext) ");
LV_TRACE_DESCRIPTOR(kTraceContextRecord, 194, "[lvEGL2VGInterfaceProcs] malloc VGEGLContext");
LV_TRACE_DESCRIPTOR(kTraceNewContext, 223, "[lvEGL2VGInterfaceProcs] new VGContext()");
LV_TRACE_DESCRIPTOR(kTraceFreeContext, 226, "[lvEGL2VGInterfaceProcs] free context");
LV_TRACE_DESCRIPTOR(kTraceDisplayRecord, 350, "[lvEGL2VGInterfaceProcs] new VGEGLDisplay ---");
LV_TRACE_DESCRIPTOR(kTraceSurfaceRecord, 509, "[lvEGL2VGInterfaceProcs] new VGEGLSurface()");
LV_TRACE_DESCRIPTOR(kTraceWindowImage, 619, "[lvEGL2VGInterfaceProcs] new lvImage()");
LV_TRACE_DESCRIPTOR(kTraceWindowDrawable, 626, "[lvEGL2VGInterfaceProcs] new lvDrawable()");
LV_TRACE_DESCRIPTOR(kTracePbufferImage, 731, "[lvEGL2VGInterfaceProcs] new lvImage()");
LV_TRACE_DESCRIPTOR(kTracePbufferDrawable, 738, "[lvEGL2VGInterfaceProcs] new lvDrawable()");

#undef LV_TRACE_DESCRIPTOR

void Trace(const TraceDescriptor& descriptor) {
  msg_send_3(&descriptor, 0, 0, 0);
}

// ---- Platform record words.

uintptr_t& Word(void* record, int index) {
  return static_cast<uintptr_t*>(record)[index];
}

VGEGLDisplay* DisplayOf(void* display) {
  return display ? reinterpret_cast<VGEGLDisplay*>(Word(display, LV_DISPLAY_WORD_VGDISPLAY)) : NULL;
}

VGEGLContext* ContextOf(void* context) {
  return context ? reinterpret_cast<VGEGLContext*>(Word(context, LV_CONTEXT_WORD_VGCONTEXT)) : NULL;
}

VGEGLSurface* SurfaceOf(void* surface) {
  return surface ? reinterpret_cast<VGEGLSurface*>(Word(surface, LV_SURFACE_WORD_VGSURFACE)) : NULL;
}

// The EGL display handle of a platform display record is its address.
EGLDisplay EGLDisplayOf(void* display) {
  return static_cast<EGLDisplay>(display);
}

// ---- Steps shared by several calls.

// Binds the GL ES API for the EGL work of one call and restores the API that
// was bound before when it goes out of scope.
class lvEGLApiBracket {
 public:
  lvEGLApiBracket() : saved(eglQueryAPI()) { eglBindAPI(EGL_OPENGL_ES_API); }
  ~lvEGLApiBracket() { eglBindAPI(saved); }
  lvEGLApiBracket(const lvEGLApiBracket&) = delete;
  lvEGLApiBracket& operator=(const lvEGLApiBracket&) = delete;

 private:
  EGLenum saved;
};

// The configuration whose identifier is 4, whatever config the platform
// passed. False when EGL has no such configuration.
bool ChooseVectorConfig(void* display, EGLConfig* config) {
  const EGLint attributes[] = {EGL_CONFIG_ID, LV_EGL_CONFIG_ID, EGL_NONE};
  EGLint count = 0;
  *config = NULL;
  if (!eglChooseConfig(EGLDisplayOf(display), attributes, config, 1, &count))
    return false;
  return count >= 1 && *config != NULL;
}

// Reports an EGL error through the platform's error pointer.
void SetError(EGLint* error, EGLint code) {
  if (error)
    *error = code;
}

// The EGL error of the failed call just made, never EGL_SUCCESS.
EGLint FailedCallError(EGLint fallback) {
  EGLint error = eglGetError();
  return error == EGL_SUCCESS ? fallback : error;
}

lvImage* SurfaceImageOf(const VGEGLSurface* record) {
  if (!record || !record->drawable || !record->drawable->GetColorBuffer())
    return NULL;
  return record->drawable->GetColorBuffer()->GetImage();
}

void ReleaseDrawable(lvDrawable* drawable) {
  if (drawable && drawable->Release() == 0)
    delete drawable;
}

// Surface attributes that the vector API reads.
struct SurfaceColorSpace {
  EGLint colorSpace;
  EGLint alphaFormat;
};

enum SurfaceKind { WINDOW_SURFACE, PBUFFER_SURFACE };

// Reads the attribute list (NULL: all defaults) into the colour space. False
// for an attribute the surface kind does not accept, or a colour space or
// alpha format EGL does not define.
bool ParseSurfaceAttributes(const EGLint* attributes, SurfaceKind kind, SurfaceColorSpace* out) {
  out->colorSpace = EGL_VG_COLORSPACE_sRGB;
  out->alphaFormat = EGL_VG_ALPHA_FORMAT_NONPRE;
  if (!attributes)
    return true;
  for (const EGLint* pair = attributes; pair[0] != EGL_NONE; pair += 2) {
    switch (pair[0]) {
      case EGL_VG_COLORSPACE:
        if (pair[1] != EGL_VG_COLORSPACE_sRGB && pair[1] != EGL_VG_COLORSPACE_LINEAR)
          return false;
        out->colorSpace = pair[1];
        break;
      case EGL_VG_ALPHA_FORMAT:
        if (pair[1] != EGL_VG_ALPHA_FORMAT_NONPRE && pair[1] != EGL_VG_ALPHA_FORMAT_PRE)
          return false;
        out->alphaFormat = pair[1];
        break;
      case EGL_RENDER_BUFFER:
        // Accepted for windows; the value is not used further.
        if (kind != WINDOW_SURFACE)
          return false;
        break;
      case EGL_WIDTH:
      case EGL_HEIGHT:
      case EGL_LARGEST_PBUFFER:
        // Accepted for pbuffers: the size comes with the call.
        if (kind != PBUFFER_SURFACE)
          return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

// Makes the surface image and its drawable for a surface whose EGL surface
// exists. On failure the trace message of the step is sent, what was made is
// released and false returned; the record then keeps no image or drawable.
bool MakeSurfaceTarget(VGEGLSurface* record, const VGEGLDisplay* vgDisplay,
                       const SurfaceColorSpace& space, int width, int height,
                       const TraceDescriptor& imageTrace, const TraceDescriptor& drawableTrace) {
  lvPixelFormat format = lvMakeSurfacePixelFormat(vgDisplay->surfaceFormat,
                                                  space.colorSpace != EGL_VG_COLORSPACE_LINEAR,
                                                  space.alphaFormat == EGL_VG_ALPHA_FORMAT_PRE);
  lvImage* image = lvImage::CreateSurfaceImage(format, width, height, 0, false);
  if (!image) {
    Trace(imageTrace);
    return false;
  }
  // Held across the wrap, so that the image goes exactly when no wrapper that
  // could be made keeps it.
  image->AddRef();
  lvDrawable* drawable = lvDrawable::WrapImage(image, LV_SURFACE_MASK_BITS);
  if (image->Release() == 0)
    delete image;
  if (!drawable) {
    Trace(drawableTrace);
    return false;
  }
  drawable->AddRef();
  record->drawable = drawable;
  return true;
}

// Undoes a surface allocation after a failed step: the EGL surface goes and
// the record is left as vgiAllocNewSurface made it (display link kept).
void AbandonSurface(void* display, VGEGLSurface* record) {
  ReleaseDrawable(record->drawable);
  record->drawable = NULL;
  if (record->eglSurface)
    eglDestroySurface(EGLDisplayOf(display), record->eglSurface);
  record->eglSurface = EGL_NO_SURFACE;
}

void LinkSurfaceImage(void* display, void* surface, VGEGLSurface* record) {
  SurfaceImageOf(record)->SetEGLSurface(display, record);
  Word(surface, LV_SURFACE_WORD_EGLSURFACE) = reinterpret_cast<uintptr_t>(record->eglSurface);
}

void MakeCurrent(VGEGLContext* record) {
  lvCurrentVGEGLContext = record;
  lvMakeContextCurrent(record ? record->context : NULL);
}

// While it lives, a context's own GL context is current (on a one-pixel
// pbuffer of its own when another GL context was current), so that the GL
// objects a dying drawing context deletes, the textures of its paints and
// images, are its own; afterwards what was current before is current again.
// When the GL context cannot be made current, no GL context is current
// meanwhile: the deletions then reach no other context's objects.
class lvOwnGLContext {
 public:
  lvOwnGLContext(void* displayRecord, EGLContext own)
      : display(EGLDisplayOf(displayRecord)),
        savedDisplay(eglGetCurrentDisplay()),
        savedContext(eglGetCurrentContext()),
        savedDraw(eglGetCurrentSurface(EGL_DRAW)),
        savedRead(eglGetCurrentSurface(EGL_READ)),
        scratch(EGL_NO_SURFACE),
        switched(savedContext != own) {
    if (!switched)
      return;
    EGLConfig config;
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    if (ChooseVectorConfig(displayRecord, &config))
      scratch = eglCreatePbufferSurface(display, config, size);
    if (scratch == EGL_NO_SURFACE || !eglMakeCurrent(display, scratch, scratch, own))
      eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  ~lvOwnGLContext() {
    if (!switched)
      return;
    if (savedContext == EGL_NO_CONTEXT ||
        !eglMakeCurrent(savedDisplay, savedDraw, savedRead, savedContext))
      eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (scratch != EGL_NO_SURFACE)
      eglDestroySurface(display, scratch);
  }
  lvOwnGLContext(const lvOwnGLContext&) = delete;
  lvOwnGLContext& operator=(const lvOwnGLContext&) = delete;

 private:
  lvEGLApiBracket bracket;  // constructed first: the queries above are of GL ES
  EGLDisplay display;
  EGLDisplay savedDisplay;
  EGLContext savedContext;
  EGLSurface savedDraw;
  EGLSurface savedRead;
  EGLSurface scratch;
  bool switched;
};

}  // namespace

lvPixelFormat lvMakeSurfacePixelFormat(const lvPixelFormat& surfaceFormat, bool nonLinear,
                                       bool premultiplied) {
  lvPixelFormat format = surfaceFormat;
  format.flags = (format.lBits ? LV_COLOR_LUMINANCE : 0) | (nonLinear ? LV_COLOR_NONLINEAR : 0) |
                 (premultiplied ? LV_COLOR_PREMULTIPLIED : 0);
  return format;
}

// ---- Displays.

int vgiInitDisplay(void* display) {
  if (!display)
    return 0;
  VGEGLDisplay* record = static_cast<VGEGLDisplay*>(lvMemAlloc(sizeof(VGEGLDisplay)));
  if (!record) {
    Trace(kTraceDisplayRecord);
    return 0;
  }
  record->displayRecord = display;
  record->surfaceFormat = lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
  Word(display, LV_DISPLAY_WORD_VGDISPLAY) = reinterpret_cast<uintptr_t>(record);
  return 1;
}

void vgiCloseDisplay(void* display) {
  VGEGLDisplay* record = DisplayOf(display);
  if (!record)
    return;
  lvMemFree(record);
  Word(display, LV_DISPLAY_WORD_VGDISPLAY) = 0;
}

// ---- Contexts.

int vgiInitContext(void* display, void* context, void* shareContext) {
  if (!context) {
    Trace(kTraceNullContext);
    return 0;
  }
  // A share context must be one of ours: its objects are what is shared.
  const VGEGLContext* share = ContextOf(shareContext);
  if (shareContext && !share)
    return 0;
  VGEGLContext* record = static_cast<VGEGLContext*>(lvMemAlloc(sizeof(VGEGLContext)));
  if (!record) {
    Trace(kTraceContextRecord);
    return 0;
  }
  EGLConfig config;
  if (!ChooseVectorConfig(display, &config)) {
    lvMemFree(record);
    return 0;
  }
  {
    lvEGLApiBracket bracket;
    // GL objects (the textures of paints and images) are shared with the
    // objects that own them.
    record->glContext = eglCreateContext(EGLDisplayOf(display), config,
                                         share ? share->glContext : EGL_NO_CONTEXT, NULL);
  }
  if (record->glContext == EGL_NO_CONTEXT) {
    lvMemFree(record);
    return 0;
  }
  record->context = VGContext::Create(share ? share->context : NULL);
  if (!record->context) {
    Trace(kTraceNewContext);
    eglDestroyContext(EGLDisplayOf(display), record->glContext);
    lvMemFree(record);
    Trace(kTraceFreeContext);
    return 0;
  }
  record->displayRecord = display;
  Word(context, LV_CONTEXT_WORD_VGCONTEXT) = reinterpret_cast<uintptr_t>(record);
  Word(context, LV_CONTEXT_WORD_GLCONTEXT) = reinterpret_cast<uintptr_t>(record->glContext);
  return 1;
}

int vgiWipeContext(void* context) {
  if (!context)
    return 0;
  VGEGLContext* record = ContextOf(context);
  if (!record)
    return 1;
  // A wiped context must not stay current: its VGContext is about to go.
  if (lvCurrentVGEGLContext == record)
    MakeCurrent(NULL);
  {
    // Its objects go with their GL objects in its own GL context, which goes
    // afterwards, and with the drawing context itself current, so that what
    // they release reaches its own sets.
    lvOwnGLContext own(record->displayRecord, record->glContext);
    VGContext* previous = lvGetCurrentContext();
    lvMakeContextCurrent(record->context);
    delete record->context;
    lvMakeContextCurrent(previous);
  }
  eglDestroyContext(EGLDisplayOf(record->displayRecord), record->glContext);
  lvMemFree(record);
  Word(context, LV_CONTEXT_WORD_VGCONTEXT) = 0;
  return 1;
}

int vgiMakeCurrent(void* display, void* draw, void* read, void* context) {
  lvEGLApiBracket bracket;
  if (lvCurrentVGEGLContext && lvCurrentVGEGLContext->context) {
    lvCurrentVGEGLContext->context->SetDrawDrawable(NULL);
    lvCurrentVGEGLContext->context->SetReadDrawable(NULL);
  }
  if (!display || !draw || !read || !context) {
    eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    MakeCurrent(NULL);
    return 1;
  }
  VGEGLSurface* drawRecord = SurfaceOf(draw);
  VGEGLSurface* readRecord = SurfaceOf(read);
  VGEGLContext* record = ContextOf(context);
  if (!DisplayOf(display) || !drawRecord || !readRecord || !record) {
    MakeCurrent(NULL);
    return 1;
  }
  record->context->SetDrawDrawable(drawRecord->drawable);
  record->context->SetReadDrawable(readRecord->drawable);
  eglMakeCurrent(EGLDisplayOf(display), drawRecord->eglSurface, readRecord->eglSurface,
                 record->glContext);
  MakeCurrent(record);
  return 1;
}

// ---- Surfaces.

int vgiAllocNewSurface(uintptr_t /*ignored*/, void* surface, intptr_t width, intptr_t height,
                       uintptr_t /*ignored2*/) {
  if (!surface)
    return 0;
  VGEGLSurface* record = static_cast<VGEGLSurface*>(lvMemAlloc(sizeof(VGEGLSurface)));
  if (!record) {
    Trace(kTraceSurfaceRecord);
    return 0;
  }
  record->eglSurface = EGL_NO_SURFACE;
  record->drawable = NULL;
  record->width = static_cast<int32_t>(width);
  record->height = static_cast<int32_t>(height);
  record->displayRecord = NULL;
  Word(surface, LV_SURFACE_WORD_VGSURFACE) = reinterpret_cast<uintptr_t>(record);
  return 1;
}

namespace {

// What the window and pbuffer allocators share before they make their EGL
// surface: the records, configuration 4 and the parsed attributes.
struct SurfaceStart {
  VGEGLSurface* record;
  VGEGLDisplay* vgDisplay;
  EGLConfig config;
  SurfaceColorSpace space;
};

bool StartSurface(void* display, void* surface, const EGLint* attributes, SurfaceKind kind,
                  EGLint* error, SurfaceStart* out) {
  out->record = SurfaceOf(surface);
  out->vgDisplay = DisplayOf(display);
  if (!out->record || !out->vgDisplay) {
    SetError(error, EGL_BAD_PARAMETER);
    return false;
  }
  out->record->displayRecord = display;
  if (!ChooseVectorConfig(display, &out->config)) {
    SetError(error, EGL_BAD_CONFIG);
    return false;
  }
  if (!ParseSurfaceAttributes(attributes, kind, &out->space)) {
    SetError(error, EGL_BAD_ATTRIBUTE);
    return false;
  }
  return true;
}

}  // namespace

int vgiAllocWindowSurface(void* display, void* /*config*/, void* surface, intptr_t width,
                          intptr_t height, const EGLint* attributes, EGLint* error) {
  SurfaceStart start;
  if (!StartSurface(display, surface, attributes, WINDOW_SURFACE, error, &start))
    return 0;
  VGEGLSurface* record = start.record;
  VGEGLDisplay* vgDisplay = start.vgDisplay;
  const EGLConfig config = start.config;
  const SurfaceColorSpace space = start.space;
  EGLNativeWindowType window =
      static_cast<EGLNativeWindowType>(Word(surface, LV_SURFACE_WORD_WINDOW));
  {
    lvEGLApiBracket bracket;
    record->eglSurface = eglCreateWindowSurface(EGLDisplayOf(display), config, window, NULL);
    if (record->eglSurface == EGL_NO_SURFACE)
      SetError(error, FailedCallError(EGL_BAD_NATIVE_WINDOW));
  }
  if (record->eglSurface == EGL_NO_SURFACE)
    return 0;
  if (!MakeSurfaceTarget(record, vgDisplay, space, static_cast<int>(width),
                         static_cast<int>(height), kTraceWindowImage, kTraceWindowDrawable)) {
    AbandonSurface(display, record);
    SetError(error, EGL_BAD_ALLOC);
    return 0;
  }
  // The pixels of a new window surface are those of its GL surface.
  SurfaceImageOf(record)->SyncStorage(LV_IMAGE_IN_GL, false);
  LinkSurfaceImage(display, surface, record);
  return 1;
}

int vgiAllocPBufferSurface(void* display, void* /*config*/, void* surface, intptr_t width,
                           intptr_t height, const EGLint* attributes, EGLint* error) {
  SurfaceStart start;
  if (!StartSurface(display, surface, attributes, PBUFFER_SURFACE, error, &start))
    return 0;
  VGEGLSurface* record = start.record;
  VGEGLDisplay* vgDisplay = start.vgDisplay;
  const EGLConfig config = start.config;
  const SurfaceColorSpace space = start.space;
  // The surface image is held in memory: its size must be one the library
  // can store.
  if (width < 1 || height < 1 || width > LV_MAX_IMAGE_SIDE || height > LV_MAX_IMAGE_SIDE ||
      !lvImageSizeWithinLimits(static_cast<int>(width), static_cast<int>(height),
                               vgDisplay->surfaceFormat.bitsPerPixel)) {
    SetError(error, EGL_BAD_ATTRIBUTE);
    return 0;
  }
  {
    // The platform makes surfaces for the API bound at the time; with the
    // vector API still bound it would hand this very call back to us.
    lvEGLApiBracket bracket;
    record->eglSurface = eglCreatePbufferSurface(EGLDisplayOf(display), config, attributes);
    if (record->eglSurface == EGL_NO_SURFACE)
      SetError(error, FailedCallError(EGL_BAD_ALLOC));
  }
  if (record->eglSurface == EGL_NO_SURFACE)
    return 0;
  if (!MakeSurfaceTarget(record, vgDisplay, space, static_cast<int>(width),
                         static_cast<int>(height), kTracePbufferImage, kTracePbufferDrawable)) {
    AbandonSurface(display, record);
    SetError(error, EGL_BAD_ALLOC);
    return 0;
  }
  lvImage* image = SurfaceImageOf(record);
  image->SetStorageState(LV_IMAGE_IN_MEMORY);
  if (!image->HasStorage()) {
    // The zero-filled storage of the pbuffer could not be had.
    Trace(kTracePbufferImage);
    AbandonSurface(display, record);
    SetError(error, EGL_BAD_ALLOC);
    return 0;
  }
  LinkSurfaceImage(display, surface, record);
  return 1;
}

void vgiDeleteSurfaceMem(void* display, uintptr_t /*ignored*/, void* surface) {
  VGEGLSurface* record = SurfaceOf(surface);
  if (!record)
    return;
  eglDestroySurface(EGLDisplayOf(display), record->eglSurface);
  lvImage* image = SurfaceImageOf(record);
  if (image) {
    // A context may still bind the drawable: its image must not keep pointing
    // at this record, and its pixels can no longer come from the GL surface.
    image->SetEGLSurface(NULL, NULL);
    if (image->GetStorageState() == LV_IMAGE_IN_GL)
      image->SetStorageState(LV_IMAGE_IN_MEMORY);
  }
  ReleaseDrawable(record->drawable);
  lvMemFree(record);
  Word(surface, LV_SURFACE_WORD_VGSURFACE) = 0;
}

void vgiGetSurfaceDimensions(void* surface, int* width, int* height) {
  VGEGLSurface* record = SurfaceOf(surface);
  if (!record)
    return;
  if (width)
    *width = record->width;
  if (height)
    *height = record->height;
}

// ---- Presenting.

int vgiSwapBuffers(void* display, void* surface, uintptr_t /*ignored*/, intptr_t flag) {
  if (!display || flag == 0)
    return 0;
  zglAPI_glFlush();
  VGEGLSurface* record = SurfaceOf(surface);
  lvImage* image = SurfaceImageOf(record);
  // Only the surface GL draws into can be presented; the upload below goes
  // through the current GL surface, so for any other it would land there.
  if (image && DisplayOf(display) && record && record->eglSurface != EGL_NO_SURFACE) {
    lvEGLApiBracket bracket;
    if (eglGetCurrentSurface(EGL_DRAW) != record->eglSurface)
      return 0;
  }
  // Pixels last written in memory are drawn into the GL surface first.
  if (image)
    image->SyncStorage(LV_IMAGE_IN_GL, false);
  if (DisplayOf(display) && record) {
    lvEGLApiBracket bracket;
    // A surface the GL context does not draw into is not presented: say so
    // rather than report a frame that never reached the window. A record not
    // yet made into a surface has nothing to present and keeps its answer.
    const EGLBoolean swapped = eglSwapBuffers(EGLDisplayOf(display), record->eglSurface);
    if (!swapped && record->eglSurface != EGL_NO_SURFACE)
      return 0;
    // A swap may leave the surface's stencil undefined.
    if (record->drawable)
      record->drawable->SetStencilStep(0);
  }
  if (image)
    image->SetStorageState(LV_IMAGE_IN_GL);
  return 1;
}

void vgiSwapInterval(uintptr_t /*ignored*/, void* /*surface*/, intptr_t /*interval*/) {
  // The bracket alone: no swap interval is set.
  lvEGLApiBracket bracket;
}

void vgiWaitVG(void) {
  zglAPI_glFinish();
}

void vgiProcessAllQueuedPrimitiveLists(uintptr_t, uintptr_t) {
  vgiWaitVG();
}

// ---- Window-surface hooks the platform may call; none has work here.

int vgiMapWindowSurface(uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  return 0;
}

int vgiGetWindowSurfaceDimensions(uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  return 0;
}

void vgiPreserveWindowSurfaceContents(uintptr_t, uintptr_t) {}

int vgiSetWindowSurfaceClipRegion(uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  return 0;
}
