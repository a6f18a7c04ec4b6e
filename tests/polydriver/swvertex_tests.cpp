// Software vertex processing through the process-vertices command: the
// destination buffer is read back and compared with a transform-and-light
// reference written here in double precision.
#include <math.h>

#include "drivertestfixture.h"

namespace {

using namespace drivertest;

// Number formats as the command records carry them: a matrix, material or light ends with one of
// these two words, which says how to read the words before it.
constexpr uint32_t kFloatFormat = 30;
constexpr uint32_t kFixedFormat = 31;

// FVF bits.
constexpr uint32_t kXyzFixed = 0x01;
// The low three bits of an FVF choose the position. Codes 1 and 2 are 16.16 and 3 is float; the
// bare 0 that several tests pass is a float x, y, z.
constexpr uint32_t kXyzwFixed = 0x02;
constexpr uint32_t kXyzwFloat = 0x03;
// Either normal bit adds 12 bytes, so code that just needs to know whether there is a normal tests
// the mask 0x18.
constexpr uint32_t kNormalFloat = 0x08;
constexpr uint32_t kNormalFixed = 0x10;
constexpr uint32_t kDiffuse = 0x40;
constexpr uint32_t kSpecular = 0x80;
// The number of coordinate sets sits in bits 8 to 10.
uint32_t Sets(uint32_t n) {
  return n << 8;
}
// Each set has a two-bit size code from bit 16 upwards: 0 means two coordinates, 1 means three and
// 3 means one. SetCode(1, 1) is 1 << 18 and gives set 1 three coordinates.
uint32_t SetCode(uint32_t set, uint32_t code) {
  return code << (16 + 2 * set);
}

// Rounds to the nearest 1/65536, so 0.5 becomes 32768. The value must stay below 32768 in
// magnitude to fit 16.16.
int32_t ToFixed(double v) {
  return static_cast<int32_t>(lround(v * 65536.0));
}
double FromFixed(int32_t v) {
  return v / 65536.0;
}
uint32_t FloatBits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return bits;
}

// Column-vector 4x4 matrices in GL order, element (r, c) at 4c + r.
struct Mat {
  double m[16];
  double& at(int r, int c) { return m[4 * c + r]; }
  double at(int r, int c) const { return m[4 * c + r]; }
};

Mat Identity() {
  Mat a = {};
  for (int i = 0; i < 4; ++i)
    a.at(i, i) = 1;
  return a;
}

// With column vectors the right factor acts first: Mul(view, world) applies world and then view.
Mat Mul(const Mat& a, const Mat& b) {
  // Starts at zero because the loop adds into each element.
  Mat out = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int n = 0; n < 4; ++n)
        out.at(r, c) += a.at(r, n) * b.at(n, c);
  return out;
}

// The offsets sit in the last column, which takes effect because Apply gives its vector a fourth
// component of 1.
Mat Translate(double x, double y, double z) {
  Mat a = Identity();
  a.at(0, 3) = x;
  a.at(1, 3) = y;
  a.at(2, 3) = z;
  return a;
}

Mat Scale(double x, double y, double z) {
  Mat a = Identity();
  a.at(0, 0) = x;
  a.at(1, 1) = y;
  a.at(2, 2) = z;
  return a;
}

Mat Rotate(int axis, double angle) {
  Mat a = Identity();
  // The two axes that turn, in cyclic order: for axis 1 these are i = 2 and j = 0, which keeps the
  // sign of the angle the same for all three axes.
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  a.at(i, i) = cos(angle);
  a.at(i, j) = -sin(angle);
  a.at(j, i) = sin(angle);
  a.at(j, j) = cos(angle);
  return a;
}

// Perspective onto depth 0 at zn and 1 at zf, w = z.
Mat Perspective(double f, double aspect, double zn, double zf) {
  // Built from zeros, not from the identity, because element (3, 3) has to be 0 for w to equal z.
  // With zn = 1 and zf = 20, z = 1 gives 20/19 - 20/19 = 0, and z = 20 gives 20, which divided by
  // w = 20 is 1.
  Mat a = {};
  a.at(0, 0) = f / aspect;
  a.at(1, 1) = f;
  a.at(2, 2) = zf / (zf - zn);
  a.at(2, 3) = -zn * zf / (zf - zn);
  a.at(3, 2) = 1;
  return a;
}

// Inverse by Gauss-Jordan elimination with partial pivoting.
Mat Inverse(Mat a) {
  Mat inv = Identity();
  for (int c = 0; c < 4; ++c) {
    // Takes the entry of largest magnitude on or below the diagonal, since a zero on the diagonal
    // could not be divided by. The matrix must be invertible.
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (fabs(a.at(r, c)) > fabs(a.at(pivot, c)))
        pivot = r;
    for (int k = 0; k < 4; ++k) {
      // Each row operation is done on both matrices: while a turns into the identity, inv turns
      // into the inverse.
      std::swap(a.at(c, k), a.at(pivot, k));
      std::swap(inv.at(c, k), inv.at(pivot, k));
    }
    // Kept in a variable because the loop overwrites a.at(c, c) with 1 before it reaches the later
    // columns.
    const double p = a.at(c, c);
    for (int k = 0; k < 4; ++k) {
      a.at(c, k) /= p;
      inv.at(c, k) /= p;
    }
    for (int r = 0; r < 4; ++r) {
      // Clears the rows above the pivot as well as those below, so no back substitution is needed.
      if (r == c)
        continue;
      // Saved for the same reason as the pivot: the loop sets this element to zero while the
      // factor is still needed.
      const double f = a.at(r, c);
      for (int k = 0; k < 4; ++k) {
        a.at(r, k) -= f * a.at(c, k);
        inv.at(r, k) -= f * inv.at(c, k);
      }
    }
  }
  return inv;
}

Mat Transpose(const Mat& a) {
  Mat t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      t.at(r, c) = a.at(c, r);
  return t;
}

// The values the driver receives: rounded to float or to 16.16.
Mat Quantized(const Mat& a, uint32_t format) {
  // The reference starts from the same rounded numbers as the driver, so rounding of the inputs is
  // not mistaken for an error in processing.
  Mat q;
  for (int i = 0; i < 16; ++i)
    q.m[i] = format == kFixedFormat ? FromFixed(ToFixed(a.m[i])) : static_cast<float>(a.m[i]);
  return q;
}

// The same rounding for one value: 0.1 in 16.16 is 6554 / 65536, about 0.100006.
double Quantized(double v, uint32_t format) {
  return format == kFixedFormat ? FromFixed(ToFixed(v)) : static_cast<float>(v);
}

// The bit pattern that goes into a command or vertex. Quantized gives the number this pattern
// stands for, so the two must keep rounding alike.
uint32_t Word(double v, uint32_t format) {
  return format == kFixedFormat ? static_cast<uint32_t>(ToFixed(v))
                                : FloatBits(static_cast<float>(v));
}

struct Vec3 {
  double x, y, z;
};

// Treats v as a point with a fourth component of 1 and does not divide by the resulting w. Callers
// that need the division ask for w and do it themselves.
Vec3 Apply(const Mat& m, const Vec3& v, double* w = nullptr) {
  double out[4];
  for (int r = 0; r < 4; ++r)
    out[r] = m.at(r, 0) * v.x + m.at(r, 1) * v.y + m.at(r, 2) * v.z + m.at(r, 3);
  if (w)
    *w = out[3];
  return {out[0], out[1], out[2]};
}

double Dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A vector of length zero comes back unchanged instead of being divided by zero.
Vec3 Normalized(const Vec3& v) {
  const double length = sqrt(Dot(v, v));
  return length > 0 ? Vec3{v.x / length, v.y / length, v.z / length} : v;
}

struct Rgba {
  // Components steps through these from r, so red, green and blue must stay first and in this
  // order.
  double r, g, b, a;
};

Rgba FromArgb(uint32_t argb) {
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
          (argb >> 24) / 255.0};
}

struct Light {
  uint32_t type;  // 1 point, 3 directional
  // The order is diffuse, specular, ambient here but diffuse, ambient, specular in Material. The
  // scenes fill both by position, so a swapped initialiser would compile unnoticed.
  Rgba diffuse, specular, ambient;
  // A point light uses the position and a directional one the direction, which points the way the
  // light travels.
  Vec3 position, direction;
};

struct Material {
  Rgba diffuse, ambient, specular;
  double power;
};

// Everything a scene sets on the device context.
struct Scene {
  uint32_t matrixFormat = kFloatFormat;
  Mat world = Identity(), view = Identity(), projection = Identity();
  int32_t viewport[4] = {0, 0, 320, 240};
  float depth[2] = {0, 1};
  bool lighting = false;
  uint32_t ambient = 0;  // render state 38, 0xAARRGGBB
  bool colorVertex = false;
  // 0 takes the material's colour, 1 the vertex's diffuse and 2 the vertex's specular. The vertex
  // colours count only with colorVertex set and the field present in the source format.
  uint32_t sources[3] = {1, 2, 0};  // diffuse, specular, ambient material sources
  bool localViewer = false;
  bool clipping = false;
  uint32_t materialFormat = kFloatFormat;
  Material material = {{1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, 1};
  uint32_t lightFormat = kFloatFormat;
  // At most two: SceneCommands sends two light slots, while Reference adds up the whole list.
  std::vector<Light> lights;
  // When off, no texture matrix is sent at all and the reference uses the identity.
  bool textureTransforms = false;
  Mat texture[2] = {Identity(), Identity()};
};

struct Vertex {
  Vec3 position;
  Vec3 normal;
  uint32_t diffuse, specular;
  double coords[2][3];
};

// Field offsets of an FVF as the runtime lays vertices out.
struct Layout {
  // Walks the fields in memory order and lets size grow along the way. Float position, normal,
  // both colours, a two-coordinate and a three-coordinate set take 12 + 12 + 4 + 4 + 8 + 12 = 52
  // bytes, with the sets at 32 and 40.
  explicit Layout(uint32_t fvf) : fvf(fvf) {
    const uint32_t kind = fvf & 7;
    size = kind <= 1 ? 12 : 16;
    // Offsets are recorded even for absent fields, where they equal the next field's offset.
    // Callers must check the FVF bit before using one.
    normal = size;
    if (fvf & 0x18)
      size += 12;
    diffuse = size;
    if (fvf & kDiffuse)
      size += 4;
    specular = size;
    if (fvf & kSpecular)
      size += 4;
    // The arrays below have room for four sets, so a format with more must not be passed in.
    for (uint32_t set = 0; set < ((fvf >> 8) & 7); ++set) {
      const uint32_t code = (fvf >> (16 + 2 * set)) & 3;
      coordCount[set] = code == 3 ? 1 : code == 1 ? 3 : 2;
      coordOffset[set] = size;
      size += 4 * coordCount[set];
    }
  }
  uint32_t fvf;
  uint32_t size, normal, diffuse, specular;
  // Absent sets keep a count of zero, which lets callers loop over two sets without asking how
  // many there are.
  uint32_t coordCount[4] = {0, 0, 0, 0};
  uint32_t coordOffset[4] = {0, 0, 0, 0};
};

std::vector<uint8_t> Pack(uint32_t fvf, const std::vector<Vertex>& vertices) {
  const Layout layout(fvf);
  std::vector<uint8_t> bytes(layout.size * vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    uint8_t* p = &bytes[i * layout.size];
    const Vertex& v = vertices[i];
    auto triple = [](uint8_t* at, const Vec3& t, bool fixed) {
      const double values[3] = {t.x, t.y, t.z};
      for (int k = 0; k < 3; ++k) {
        uint32_t word = Word(values[k], fixed ? kFixedFormat : kFloatFormat);
        memcpy(at + 4 * k, &word, 4);
      }
    };
    // Writes three words whatever the position kind. In a format with a fourth position word that
    // word stays zero from the vector's initialisation.
    triple(p, v.position, (fvf & 7) == kXyzFixed);
    if (fvf & 0x18)
      triple(p + layout.normal, v.normal, (fvf & kNormalFixed) != 0);
    if (fvf & kDiffuse)
      memcpy(p + layout.diffuse, &v.diffuse, 4);
    if (fvf & kSpecular)
      memcpy(p + layout.specular, &v.specular, 4);
    // Vertex carries two sets, each stored as floats even when the position and normal are fixed.
    for (int set = 0; set < 2; ++set)
      for (uint32_t k = 0; k < layout.coordCount[set]; ++k) {
        float c = static_cast<float>(v.coords[set][k]);
        memcpy(p + layout.coordOffset[set] + 4 * k, &c, 4);
      }
  }
  return bytes;
}

// What the destination vertex should hold.
struct Expected {
  // Screen x, y, z and 1/w, or for an outside vertex under clipping its clip coordinates times w,
  // followed by w itself.
  double position[4];
  bool clipSpace;
  uint32_t diffuse, specular;
  double coords[2][3];
};

// Clamps to 0..1 before scaling, so a bright channel cannot spill into its neighbour, and rounds
// to nearest: 0.5 gives floor(128.0) = 0x80.
uint32_t Channel(double v) {
  v = v < 0 ? 0 : v > 1 ? 1 : v;
  return static_cast<uint32_t>(floor(v * 255 + 0.5));
}

uint32_t Argb(const double* rgb, double a) {
  return Channel(a) << 24 | Channel(rgb[0]) << 16 | Channel(rgb[1]) << 8 | Channel(rgb[2]);
}

const double* Components(const Rgba& c) {
  return &c.r;
}

// The fixed-function pipeline in double precision.
Expected Reference(const Scene& s, uint32_t sourceFvf, uint32_t destFvf, const Vertex& v) {
  Expected e = {};
  const Mat world = Quantized(s.world, s.matrixFormat);
  const Mat view = Quantized(s.view, s.matrixFormat);
  // Kept apart from the projection because lighting works in eye space and needs the positions and
  // normals after world and view alone.
  const Mat wv = Mul(view, world);
  const Mat wvp = Mul(Quantized(s.projection, s.matrixFormat), wv);
  const bool fixedPosition = (sourceFvf & 7) == kXyzFixed;
  const Vec3 p = {Quantized(v.position.x, fixedPosition ? kFixedFormat : kFloatFormat),
                  Quantized(v.position.y, fixedPosition ? kFixedFormat : kFloatFormat),
                  Quantized(v.position.z, fixedPosition ? kFixedFormat : kFloatFormat)};
  double w;
  const Vec3 clip = Apply(wvp, p, &w);
  // Compared before the division by w, and z is tested against -w as well as w, so a z between -w
  // and 0 still counts as inside.
  const bool outside = fabs(clip.x) > w || fabs(clip.y) > w || fabs(clip.z) > w;
  // Clip coordinates are kept only when the destination also has a diffuse colour; without one, an
  // outside vertex is mapped onto the viewport like the others.
  e.clipSpace = s.clipping && outside && (destFvf & kDiffuse);
  if (e.clipSpace) {
    e.position[0] = clip.x * w;
    e.position[1] = clip.y * w;
    e.position[2] = clip.z * w;
    e.position[3] = w;
  } else {
    // sy is negative because screen y grows downwards. With y = 20 and height 100 it is -50: clip
    // y = 1 lands at -50 + 20 + 50 = 20, the top edge, and -1 at 120.
    const double sx = s.viewport[2] / 2.0, sy = -s.viewport[3] / 2.0;
    e.position[0] = clip.x / w * sx + s.viewport[0] + sx;
    e.position[1] = clip.y / w * sy + s.viewport[1] - sy;
    e.position[2] = clip.z / w * (s.depth[1] - s.depth[0]) + s.depth[0];
    e.position[3] = 1 / w;
  }

  if (s.lighting) {
    double eyeW;
    Vec3 eye = Apply(wv, p, &eyeW);
    eye = {eye.x / eyeW, eye.y / eyeW, eye.z / eyeW};
    const bool normals = (sourceFvf & 0x18) != 0;
    // Normals need the inverse transpose to stay perpendicular under uneven scaling. Apply's
    // fourth component of 1 adds nothing here, because the last column of this matrix is 0, 0, 0,
    // 1 for world and view matrices without perspective. The result is not normalised, so scaling
    // changes the brightness too.
    const Vec3 n = Apply(Transpose(Inverse(wv)), v.normal);
    const Material& m = s.material;
    const uint32_t mf = s.materialFormat;
    const Rgba md = {Quantized(m.diffuse.r, mf), Quantized(m.diffuse.g, mf),
                     Quantized(m.diffuse.b, mf), Quantized(m.diffuse.a, mf)};
    const Rgba ma = {Quantized(m.ambient.r, mf), Quantized(m.ambient.g, mf),
                     Quantized(m.ambient.b, mf), Quantized(m.ambient.a, mf)};
    const Rgba ms = {Quantized(m.specular.r, mf), Quantized(m.specular.g, mf),
                     Quantized(m.specular.b, mf), Quantized(m.specular.a, mf)};
    // Falls back to the material's own colour when vertex colours are off, the source is 0, or the
    // source vertex lacks the field.
    auto source = [&](uint32_t which, const Rgba& own) {
      if (s.colorVertex && which == 1 && (sourceFvf & kDiffuse))
        return FromArgb(v.diffuse);
      if (s.colorVertex && which == 2 && (sourceFvf & kSpecular))
        return FromArgb(v.specular);
      return own;
    };
    const Rgba ds = source(s.sources[0], md);
    const Rgba ss = source(s.sources[1], ms);
    const Rgba as = source(s.sources[2], ma);
    const Rgba ambient = FromArgb(s.ambient);
    double diffuse[3], specular[3] = {0, 0, 0};
    // Three channels are summed; the alpha is taken from the ambient source at the end and no
    // light changes it.
    for (int c = 0; c < 3; ++c)
      diffuse[c] = Components(ambient)[c] * Components(as)[c];
    // In eye space the viewer sits at the origin and looks along +z. A local viewer gets a
    // direction from the vertex to the origin, otherwise -z serves for the whole scene.
    const Vec3 viewer = s.localViewer ? Normalized({-eye.x, -eye.y, -eye.z}) : Vec3{0, 0, -1};
    for (const Light& light : s.lights) {
      const uint32_t lf = s.lightFormat;
      auto q = [&](const Vec3& t) {
        return Vec3{Quantized(t.x, lf), Quantized(t.y, lf), Quantized(t.z, lf)};
      };
      Vec3 toLight;
      if (light.type == 1) {
        double lw;
        // A point light's position passes through world and view together, so the world matrix
        // moves the light along with the vertices.
        const Vec3 at = Apply(wv, q(light.position), &lw);
        toLight = Normalized({at.x / lw - eye.x, at.y / lw - eye.y, at.z / lw - eye.z});
      } else {
        const Vec3 d = q(light.direction);
        // A direction goes through the view alone. The translation is cleared because Apply would
        // otherwise add it, and the result is negated to point from the vertex to the light.
        Mat rotation = view;
        rotation.at(0, 3) = rotation.at(1, 3) = rotation.at(2, 3) = 0;
        const Vec3 r = Apply(rotation, d);
        toLight = Normalized({-r.x, -r.y, -r.z});
      }
      // Added before the normal is looked at, so a light's ambient part also reaches vertices
      // without normals or turned away from it.
      for (int c = 0; c < 3; ++c)
        diffuse[c] += Quantized(Components(light.ambient)[c], lf) * Components(as)[c];
      if (!normals)
        continue;
      const double facing = Dot(n, toLight);
      if (destFvf & kDiffuse)
        for (int c = 0; c < 3; ++c)
          diffuse[c] += Quantized(Components(light.diffuse)[c], lf) * std::max(facing, 0.0) *
                        Components(ds)[c];
      // A light behind the surface gives no highlight, even where the half vector would still face
      // the normal.
      if ((destFvf & kSpecular) && facing > 0) {
        const Vec3 h =
            Normalized({viewer.x + toLight.x, viewer.y + toLight.y, viewer.z + toLight.z});
        const double highlight = pow(std::max(Dot(n, h), 0.0), Quantized(m.power, mf));
        for (int c = 0; c < 3; ++c)
          specular[c] +=
              Quantized(Components(light.specular)[c], lf) * highlight * Components(ss)[c];
      }
    }
    // The diffuse alpha is that of the ambient source, and the specular alpha is 0.
    e.diffuse = Argb(diffuse, as.a);
    e.specular = Argb(specular, 0);
  }

  const Layout dest(destFvf);
  const Layout src(sourceFvf);
  // Coordinates the source set lacks count as 0 and the fourth input as 1. A one-coordinate set
  // thus meets just the first and last columns of its matrix.
  for (int set = 0; set < 2; ++set) {
    double in[3] = {0, 0, 0};
    for (uint32_t k = 0; k < src.coordCount[set]; ++k)
      in[k] = static_cast<float>(v.coords[set][k]);
    const Mat t = s.textureTransforms ? Quantized(s.texture[set], s.matrixFormat) : Identity();
    for (uint32_t k = 0; k < dest.coordCount[set]; ++k)
      e.coords[set][k] = t.at(k, 0) * in[0] + t.at(k, 1) * in[1] + t.at(k, 2) * in[2] + t.at(k, 3);
  }
  return e;
}

class SoftwareVertexTest : public DriverTest {
 protected:
  void SetUp() override { device = NewContext(1); }
  void TearDown() override {
    // The buffers go before the context is destroyed.
    for (PdHandle buffer : buffers)
      Destroy(buffer);
    PdDestroyContextBlock destroy = {device, E_FAIL};
    table.destroyContext(&destroy);
  }

  PdHandle Buffer(uint32_t fvf, const std::vector<uint8_t>& bytes) {
    PdHandle buffer = NewVertexBuffer(fvf, bytes.size());
    EXPECT_NE(buffer, nullptr);
    Fill(buffer, bytes.data(), bytes.size());
    // Handed to TearDown for destruction, so tests must not destroy these buffers themselves.
    buffers.push_back(buffer);
    return buffer;
  }

  // A destination buffer of `count` vertices filled with the byte 0xA5.
  PdHandle Destination(uint32_t fvf, size_t count) {
    return Buffer(fvf, std::vector<uint8_t>(Layout(fvf).size * count, 0xA5));
  }

  static std::vector<uint8_t> Contents(PdHandle buffer, size_t bytes) {
    // Zeroed so that the fields the test does not set hold no stray values.
    PdLockSurfaceBlock lock;
    memset(&lock, 0, sizeof lock);
    lock.resource = buffer;
    table.lockSurface(&lock);
    EXPECT_EQ(lock.result, S_OK);
    // If the lock fails the bytes stay zero, which also differs from the 0xA5 fill of a
    // destination.
    std::vector<uint8_t> out(bytes);
    if (lock.result == S_OK)
      memcpy(out.data(), lock.pointer, bytes);
    PdResourceBlock unlock = {buffer, E_FAIL};
    table.unlockSurface(&unlock);
    return out;
  }

  static void MatrixItem(CommandBuffer& c, uint32_t type, const Mat& m, uint32_t format) {
    // One matrix record: the type, sixteen words in column order, then their number format. The
    // types used here are 0 world, 1 view, 2 projection, and 3 and 4 for the texture stages.
    c.Record(7, 1).U32(type);
    for (int i = 0; i < 16; ++i)
      c.U32(Word(m.m[i], format));
    c.U32(format);
  }

  static void ColorWords(CommandBuffer& c, const Rgba& color, uint32_t format) {
    c.U32(Word(color.r, format))
        .U32(Word(color.g, format))
        .U32(Word(color.b, format))
        .U32(Word(color.a, format));
  }

  // Sends the whole scene, not just what differs from the defaults, because several tests run
  // scene after scene on one context and would otherwise keep earlier values.
  static CommandBuffer SceneCommands(const Scene& s) {
    CommandBuffer c;
    MatrixItem(c, 0, s.world, s.matrixFormat);
    MatrixItem(c, 1, s.view, s.matrixFormat);
    MatrixItem(c, 2, s.projection, s.matrixFormat);
    // Left out when off, so a test can see what a context does with texture matrices that were
    // never set.
    if (s.textureTransforms) {
      MatrixItem(c, 3, s.texture[0], s.matrixFormat);
      MatrixItem(c, 4, s.texture[1], s.matrixFormat);
    }
    c.Record(8, 1)
        .U32(s.viewport[0])
        .U32(s.viewport[1])
        .U32(s.viewport[2])
        .U32(s.viewport[3])
        .F32(s.depth[0])
        .F32(s.depth[1]);
    // Lighting twice: the first request after loading only arms the latch.
    c.RenderState(37, s.lighting).RenderState(37, s.lighting);
    c.RenderState(38, s.ambient).RenderState(40, s.colorVertex).RenderState(41, s.localViewer);
    c.RenderState(43, s.sources[0]).RenderState(44, s.sources[1]).RenderState(45, s.sources[2]);
    c.RenderState(36, s.clipping);
    c.Record(9, 1);
    ColorWords(c, s.material.diffuse, s.materialFormat);
    ColorWords(c, s.material.ambient, s.materialFormat);
    ColorWords(c, s.material.specular, s.materialFormat);
    c.U32(Word(s.material.power, s.materialFormat)).U32(s.materialFormat);
    // Both light slots are written each time; a slot without a light is disabled so that one from
    // an earlier scene does not keep shining.
    for (uint32_t i = 0; i < 2; ++i) {
      if (i >= s.lights.size()) {
        c.Record(11, 1).U32(i).U32(1);  // disabled
        continue;
      }
      const Light& l = s.lights[i];
      const uint32_t f = s.lightFormat;
      c.Record(11, 1).U32(i).U32(2).U32(l.type);
      ColorWords(c, l.diffuse, f);
      ColorWords(c, l.specular, f);
      ColorWords(c, l.ambient, f);
      c.U32(Word(l.position.x, f)).U32(Word(l.position.y, f)).U32(Word(l.position.z, f));
      c.U32(Word(l.direction.x, f)).U32(Word(l.direction.y, f)).U32(Word(l.direction.z, f));
      c.F32(100).F32(1).F32(0).F32(0);  // range, attenuations
      c.U32(f);
    }
    return c;
  }

  static CommandBuffer& ProcessItem(CommandBuffer& c, uint32_t start, uint32_t index,
                                    uint32_t count, const void* destination, uint32_t flags = 0) {
    // Record 15 takes the first source vertex, the first destination vertex, the count, the
    // destination and the flags. The source is whatever stream 0 was bound to earlier in the same
    // buffer.
    return c.Record(15, 1).U32(start).U32(index).U32(count).Handle(destination).U32(flags);
  }

  // Runs the scene and processes every vertex into a fresh destination.
  std::vector<uint8_t> ProcessScene(const Scene& scene, uint32_t sourceFvf, uint32_t destFvf,
                                    const std::vector<Vertex>& vertices) {
    PdHandle source = Buffer(sourceFvf, Pack(sourceFvf, vertices));
    PdHandle dest = Destination(destFvf, vertices.size());
    CommandBuffer c = SceneCommands(scene);
    c.StreamSource(0, source);
    ProcessItem(c, 0, 0, static_cast<uint32_t>(vertices.size()), dest);
    // Refused process items give S_OK too, so this checks the batch as a whole; the returned bytes
    // show whether processing took place.
    EXPECT_EQ(Run(c, device), S_OK);
    return Contents(dest, Layout(destFvf).size * vertices.size());
  }

  static void ExpectVertex(const Expected& e, uint32_t destFvf, const uint8_t* p,
                           const std::string& where) {
    SCOPED_TRACE(where);
    const Layout layout(destFvf);
    for (int i = 0; i < 4; ++i) {
      double got;
      if ((destFvf & 7) == kXyzwFixed) {
        int32_t fixed;
        memcpy(&fixed, p + 4 * i, 4);
        got = FromFixed(fixed);
      } else {
        float f;
        memcpy(&f, p + 4 * i, 4);
        got = f;
      }
      // The tolerance grows with the value: at 200 it is 0.002 + 0.002 = 0.004, while near zero
      // the absolute part alone applies.
      EXPECT_NEAR(got, e.position[i], 2e-3 + 1e-5 * fabs(e.position[i])) << "position " << i;
    }
    auto channels = [](uint32_t word, int* out) {
      // Splits from the low byte up: 0 is blue, 1 green, 2 red and 3 alpha. Comparing bytes keeps
      // a rounding step in one channel from showing up as a large difference of the whole word.
      for (int k = 0; k < 4; ++k)
        out[k] = static_cast<int>((word >> (8 * k)) & 0xFF);
    };
    int got[4], want[4];
    if (destFvf & kDiffuse) {
      uint32_t word;
      memcpy(&word, p + layout.diffuse, 4);
      channels(word, got);
      channels(e.diffuse, want);
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(got[k], want[k], 1) << "diffuse byte " << k << " of " << std::hex << word;
    }
    if (destFvf & kSpecular) {
      uint32_t word;
      memcpy(&word, p + layout.specular, 4);
      channels(word, got);
      channels(e.specular, want);
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(got[k], want[k], 2) << "specular byte " << k << " of " << std::hex << word;
    }
    for (int set = 0; set < 2; ++set)
      for (uint32_t k = 0; k < layout.coordCount[set]; ++k) {
        float f;
        memcpy(&f, p + layout.coordOffset[set] + 4 * k, 4);
        EXPECT_NEAR(f, e.coords[set][k], 1e-5) << "set " << set << " coordinate " << k;
      }
  }

  PdHandle device = nullptr;
  std::vector<PdHandle> buffers;
};

std::vector<Vertex> SampleVertices() {
  std::vector<Vertex> out;
  for (int i = 0; i < 6; ++i) {
    const double a = 0.7 * i;
    Vertex v = {};
    v.position = {0.6 * cos(a), 0.5 * sin(a), 0.3 * cos(2 * a)};
    // Already of unit length: 0.36 + 0.64 = 1.
    v.normal = {cos(a) * 0.6, sin(a) * 0.6, -0.8};  // towards the viewer, which looks along +z
    // Red rises by 0x20 per vertex and reaches 0xA0 at i = 5, so it never carries into the alpha
    // byte.
    v.diffuse = 0x80000000u | (0x20u * i) << 16 | 0x90u << 8 | 0xC0u;
    // Subtracting 0x100 lowers green by one per vertex and leaves red and blue at 0xFF.
    v.specular = 0x00FFFFFFu - 0x100u * i;
    v.coords[0][0] = 0.1 * i;
    v.coords[0][1] = 1 - 0.1 * i;
    // The third coordinate is packed only for formats whose set holds three.
    v.coords[0][2] = 0.5;
    v.coords[1][0] = 0.25 * i;
    v.coords[1][1] = -0.5;
    v.coords[1][2] = 2;
    out.push_back(v);
  }
  return out;
}

Scene LitScene() {
  Scene s;
  // Scales first, then turns about x and y, then moves. The uneven scale makes the result depend
  // on the inverse transpose used for normals.
  s.world = Mul(Translate(0.3, -0.2, 0.1),
                Mul(Rotate(1, 0.5), Mul(Rotate(0, 0.3), Scale(1.5, 0.8, 1.2))));
  // Moves the scene to around z = 4, between the near plane at 1 and the far plane at 20, so w
  // stays positive.
  s.view = Mul(Translate(0.1, 0.2, 4), Rotate(1, -0.2));
  s.projection = Perspective(2.0, 1.25, 1, 20);
  s.viewport[0] = 10;
  s.viewport[1] = 20;
  s.viewport[2] = 200;
  s.viewport[3] = 100;
  s.depth[0] = 0.25f;
  s.depth[1] = 0.75f;
  s.lighting = true;
  s.ambient = 0xFF203040;
  // The ambient alpha of 0.75 differs from the diffuse 0.9, so a result that took its alpha from
  // the wrong colour is noticed: 0.75 gives 191, 0.9 gives 230.
  s.material = {{0.8, 0.6, 0.4, 0.9}, {0.5, 0.5, 0.7, 0.75}, {0.6, 0.7, 0.8, 1}, 4};
  // One point and one directional light, so both ways of finding the direction to the light
  // contribute to each vertex.
  s.lights.push_back(
      {1, {0.5, 0.4, 0.3, 1}, {0.4, 0.4, 0.5, 1}, {0.1, 0.05, 0.0, 1}, {1, 2, -3}, {0, 0, 0}});
  s.lights.push_back(
      {3, {0.3, 0.35, 0.4, 1}, {0.5, 0.3, 0.2, 1}, {0.0, 0.1, 0.05, 1}, {0, 0, 0}, {0.2, -0.3, 1}});
  s.textureTransforms = true;
  // Stage 0 becomes s' = 2 s + 0.5 and t' = 3 t - 0.25, since the scale acts before the
  // translation.
  s.texture[0] = Mul(Translate(0.5, -0.25, 0), Scale(2, 3, 1));
  s.texture[1] = Mul(Rotate(2, 0.4), Scale(1, 0.5, 2));
  return s;
}

struct LitCase {
  const char* name;
  uint32_t matrixFormat, lightFormat, materialFormat;
  uint32_t sourceFvf, destFvf;
  bool colorVertex, localViewer;
  uint32_t sources[3];
};

// Each row mixes number formats, vertex layouts and material sources. In the second one, set 0 has
// one coordinate and set 1 three, which makes 48 bytes per source vertex and 40 per destination
// vertex.
const LitCase kLitCases[] = {
    {"float inputs, float screen vertices, two coordinate sets",
     kFloatFormat,
     kFloatFormat,
     kFloatFormat,
     kNormalFloat | kDiffuse | kSpecular | Sets(2) | SetCode(1, 1),
     kXyzwFloat | kDiffuse | kSpecular | Sets(2) | SetCode(1, 1),
     false,
     false,
     {1, 2, 0}},
    {"fixed matrices, texture transforms, lights, materials, positions and normals to fixed "
     "screen vertices",
     kFixedFormat,
     kFixedFormat,
     kFixedFormat,
     kXyzFixed | kNormalFixed | kDiffuse | kSpecular | Sets(2) | SetCode(0, 3) | SetCode(1, 1),
     kXyzwFixed | kDiffuse | kSpecular | Sets(2) | SetCode(0, 3) | SetCode(1, 1),
     false,
     true,
     {1, 2, 0}},
    {"colour vertex: vertex colours as diffuse and ambient, the material's specular",
     kFloatFormat,
     kFixedFormat,
     kFloatFormat,
     kNormalFloat | kDiffuse | kSpecular,
     kXyzwFloat | kDiffuse | kSpecular,
     true,
     true,
     {1, 0, 2}},
    {"colour vertex without vertex colours falls back to the material",
     kFixedFormat,
     kFloatFormat,
     kFixedFormat,
     kNormalFloat,
     kXyzwFloat | kDiffuse | kSpecular,
     true,
     false,
     {1, 2, 2}},
    {"no normals: ambient terms only",
     kFloatFormat,
     kFloatFormat,
     kFloatFormat,
     kDiffuse,
     kXyzwFloat | kDiffuse | kSpecular,
     false,
     false,
     {1, 2, 0}},
    {"only a specular destination colour",
     kFloatFormat,
     kFloatFormat,
     kFloatFormat,
     kNormalFloat,
     kXyzwFloat | kSpecular,
     false,
     true,
     {1, 2, 0}},
};

TEST_F(SoftwareVertexTest, MatchesTheDoublePrecisionPipeline) {
  const std::vector<Vertex> vertices = SampleVertices();
  for (const LitCase& k : kLitCases) {
    SCOPED_TRACE(k.name);
    Scene s = LitScene();
    s.matrixFormat = k.matrixFormat;
    s.lightFormat = k.lightFormat;
    s.materialFormat = k.materialFormat;
    s.colorVertex = k.colorVertex;
    s.localViewer = k.localViewer;
    memcpy(s.sources, k.sources, sizeof s.sources);
    const std::vector<uint8_t> out = ProcessScene(s, k.sourceFvf, k.destFvf, vertices);
    // The destination stride differs from the source's and changes from row to row.
    const uint32_t stride = Layout(k.destFvf).size;
    for (size_t i = 0; i < vertices.size(); ++i)
      ExpectVertex(Reference(s, k.sourceFvf, k.destFvf, vertices[i]), k.destFvf, &out[i * stride],
                   "vertex " + std::to_string(i));
  }
}

TEST_F(SoftwareVertexTest, IdentityPipelineMapsOntoTheViewport) {
  Scene s;  // identity matrices, viewport (0, 0, 320, 240, 0, 1)
  Vertex v = {};
  v.position = {0, 0, 0.5};
  const std::vector<uint8_t> out = ProcessScene(s, 0, kXyzwFloat, {v});
  float p[4];
  memcpy(p, out.data(), sizeof p);
  // x is 0 * 160 + 160 and y is 0 * -120 + 120. These numbers are exact in float, hence no
  // tolerance.
  EXPECT_EQ(p[0], 160.0f);
  EXPECT_EQ(p[1], 120.0f);
  EXPECT_EQ(p[2], 0.5f);
  EXPECT_EQ(p[3], 1.0f);
}

TEST_F(SoftwareVertexTest, WhiteDirectionalLightOnAFacingNormalGivesWhite) {
  Scene s;
  s.lighting = true;
  s.ambient = 0;
  s.material = {{1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, 1};
  // The light travels along -z, so the direction to it is +z and matches the normal: the cosine is
  // 1 and white times white gives full channels. Alpha comes from the ambient material.
  s.lights.push_back({3, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, {0, 0, -1}});
  Vertex v = {};
  v.position = {0, 0, 0.5};
  v.normal = {0, 0, 1};
  const std::vector<uint8_t> out = ProcessScene(s, kNormalFloat, kXyzwFloat | kDiffuse, {v});
  uint32_t diffuse;
  // The diffuse colour follows the four position words, at byte 16.
  memcpy(&diffuse, &out[16], 4);
  EXPECT_EQ(diffuse, 0xFFFFFFFFu);
}

TEST_F(SoftwareVertexTest, LitColoursSaturateInsteadOfSpilling) {
  // Ambient sums of 2.0 and -0.25 clamp to full and to none per channel.
  Scene s;
  s.lighting = true;
  s.ambient = 0x00FFFFFF;
  s.material = {{0, 0, 0, 0}, {0.5, 0.25, 1, 0.5}, {0, 0, 0, 0}, 1};
  s.lights.push_back({3, {0, 0, 0, 0}, {0, 0, 0, 0}, {1.5, -2, 1, 0}, {0, 0, 0}, {0, 0, 1}});
  Vertex v = {};
  v.position = {0, 0, 0.5};
  // The source has no normals, so nothing but ambient terms enters the colour.
  const std::vector<uint8_t> out = ProcessScene(s, 0, kXyzwFloat | kDiffuse, {v});
  uint32_t diffuse;
  memcpy(&diffuse, &out[16], 4);
  // Red is 0.5 + 1.5 * 0.5 = 1.25 and clamps to FF, green 0.25 - 2 * 0.25 = -0.25 clamps to 00,
  // and blue 1 + 1 = 2 clamps to FF. Alpha is the material's 0.5, or 0x80.
  EXPECT_EQ(diffuse, 0x80FF00FFu);
}

TEST_F(SoftwareVertexTest, LightingOffLeavesColoursAsTheyWere) {
  Scene s = LitScene();
  s.lighting = false;
  const uint32_t dest = kXyzwFloat | kDiffuse | kSpecular;
  const std::vector<Vertex> vertices = SampleVertices();
  const std::vector<uint8_t> out = ProcessScene(s, kNormalFloat | kDiffuse, dest, vertices);
  for (size_t i = 0; i < vertices.size(); ++i) {
    // 24 bytes per vertex: 16 of position and two colours.
    const uint8_t* p = &out[i * 24];
    for (int b = 16; b < 24; ++b)
      EXPECT_EQ(p[b], 0xA5) << "vertex " << i << " byte " << b;
    Expected e = Reference(s, kNormalFloat | kDiffuse, dest, vertices[i]);
    // Without lighting the reference leaves both colours at zero, so the fill pattern is put in as
    // the expected value; the positions are still compared.
    e.diffuse = 0xA5A5A5A5u;
    e.specular = 0xA5A5A5A5u;
    ExpectVertex(e, dest, p, "vertex " + std::to_string(i));
  }
}

TEST_F(SoftwareVertexTest, ClippingKeepsOutsideVerticesInClipSpace) {
  Scene s;
  s.clipping = true;
  Vertex inside = {}, outside = {};
  inside.position = {0.5, -0.5, 0.5};
  outside.position = {2, 0.25, 0.5};
  // The same two vertices with and without a diffuse colour in the destination, which decides
  // whether the outside one keeps its clip coordinates.
  for (uint32_t dest : {kXyzwFloat | kDiffuse, kXyzwFloat}) {
    SCOPED_TRACE(dest);
    const std::vector<uint8_t> out = ProcessScene(s, 0, dest, {inside, outside});
    const uint32_t stride = Layout(dest).size;
    float p[2][4];
    memcpy(p[0], &out[0], 16);
    memcpy(p[1], &out[stride], 16);
    // Inside vertices are mapped either way: 0.5 * 160 + 160 = 240 and -0.5 * -120 + 120 = 180.
    EXPECT_EQ(p[0][0], 240.0f);
    EXPECT_EQ(p[0][1], 180.0f);
    if (dest & kDiffuse) {
      // Without a projection w is 1, so x w, y w, z w are x, y, z.
      EXPECT_EQ(p[1][0], 2.0f);
      EXPECT_EQ(p[1][1], 0.25f);
      EXPECT_EQ(p[1][2], 0.5f);
    } else {
      // Mapped although outside: 2 * 160 + 160 = 480 and 0.25 * -120 + 120 = 90.
      EXPECT_EQ(p[1][0], 480.0f);
      EXPECT_EQ(p[1][1], 90.0f);
    }
    // Holds for both layouts, as w and 1/w are both 1 here.
    EXPECT_EQ(p[1][3], 1.0f);
  }
}

TEST_F(SoftwareVertexTest, WritesAtTheDestinationIndexFromTheStartVertex) {
  Scene s;
  std::vector<Vertex> vertices(4);
  for (int i = 0; i < 4; ++i)
    vertices[i].position = {0.25 * i, 0, 0};
  PdHandle source = Buffer(0, Pack(0, vertices));
  PdHandle dest = Destination(kXyzwFloat, 5);
  CommandBuffer c = SceneCommands(s);
  c.StreamSource(0, source);
  // Source vertices 1 and 2 go to destination vertices 3 and 4, the last two of five.
  ProcessItem(c, 1, 3, 2, dest);
  EXPECT_EQ(Run(c, device), S_OK);
  const std::vector<uint8_t> out = Contents(dest, 80);
  for (int i = 0; i < 5; ++i) {
    float x;
    memcpy(&x, &out[16 * i], 4);
    // i - 2 is the source vertex: destination 3 holds source 1 at x = 0.25, which is 200, and
    // destination 4 holds source 2 at 240.
    if (i == 3 || i == 4)
      EXPECT_EQ(x, 160.0f + 160.0f * 0.25f * (i - 2));
    else
      EXPECT_EQ(out[16 * i], 0xA5) << i;
  }
}

TEST_F(SoftwareVertexTest, UnsetTextureTransformIsTheIdentity) {
  Scene s;
  Vertex v = {};
  v.coords[0][0] = 0.25;
  v.coords[0][1] = 0.75;
  const std::vector<uint8_t> out = ProcessScene(s, Sets(1), kXyzwFloat | Sets(1), {v});
  float uv[2];
  memcpy(uv, &out[16], 8);
  EXPECT_EQ(uv[0], 0.25f);
  EXPECT_EQ(uv[1], 0.75f);
}

TEST_F(SoftwareVertexTest, ShortCoordinateSetsReadOnlyTheirOwnCoordinates) {
  // One-coordinate sets at the end of the vertex (and of the buffer): the
  // transform's second and third columns meet only zeros.
  Scene s;
  s.textureTransforms = true;
  Mat t = Identity();
  // The first row is s' = s + 100 t + 1000 r + 0.5, so a stray value read as a second or third
  // coordinate would throw the result far off.
  t.at(0, 1) = 100;
  t.at(0, 2) = 1000;
  t.at(0, 3) = 0.5;
  s.texture[0] = s.texture[1] = t;
  const uint32_t fvf = Sets(2) | SetCode(0, 3) | SetCode(1, 3);
  std::vector<Vertex> vertices(2);
  vertices[0].coords[0][0] = 0.25;
  vertices[0].coords[1][0] = 2;
  vertices[1].coords[0][0] = -1;
  vertices[1].coords[1][0] = 3;
  const uint32_t dest = kXyzwFloat | fvf;
  const std::vector<uint8_t> out = ProcessScene(s, fvf, dest, vertices);
  // Each source coordinate plus the 0.5 offset: 0.25 and 2 for the first vertex, -1 and 3 for the
  // second.
  const float want[2][2] = {{0.75f, 2.5f}, {-0.5f, 3.5f}};
  for (int i = 0; i < 2; ++i)
    for (int set = 0; set < 2; ++set) {
      float got;
      // A destination vertex is 16 bytes of position plus two one-coordinate sets, 24 in all.
      memcpy(&got, &out[24 * i + 16 + 4 * set], 4);
      EXPECT_EQ(got, want[i][set]) << "vertex " << i << " set " << set;
    }
}

struct RefusedCase {
  const char* name;
  uint32_t sourceFvf, destFvf;
  uint32_t start, index, count, flags;
  bool bindStream;
  bool destIsSurface;
};

// Source and destination hold four vertices each. Start or index 4 is thus one past the end and
// refused even with a count of 0, and 2 + 3 and 3 + 2 run over by one. In the wrapping row 1 +
// 0xFFFFFFFF is 0 in 32 bits, so a check on the plain sum would pass.
const RefusedCase kRefusedCases[] = {
    {"no stream buffer", 0, kXyzwFloat, 0, 0, 2, 0, false, false},
    {"destination is not a vertex buffer", 0, kXyzwFloat, 0, 0, 2, 0, true, true},
    {"pretransformed source", kXyzwFloat, kXyzwFloat, 0, 0, 2, 0, true, false},
    {"destination not pretransformed", 0, 0, 0, 0, 2, 0, true, false},
    {"start past the source", 0, kXyzwFloat, 4, 0, 0, 0, true, false},
    {"destination index past the destination", 0, kXyzwFloat, 0, 4, 0, 0, true, false},
    {"source range too long", 0, kXyzwFloat, 2, 0, 3, 0, true, false},
    {"destination range too long", 0, kXyzwFloat, 0, 3, 2, 0, true, false},
    {"count wrapping around", 0, kXyzwFloat, 1, 1, 0xFFFFFFFFu, 0, true, false},
    {"flags 2", 0, kXyzwFloat, 0, 0, 2, 2, true, false},
    {"flags 1 succeed and write nothing", 0, kXyzwFloat, 0, 0, 2, 1, true, false},
    {"coordinate counts differ", Sets(1), kXyzwFloat | Sets(1) | SetCode(0, 1), 0, 0, 2, 0, true,
     false},
    {"coordinate set missing in the destination", Sets(2), kXyzwFloat | Sets(1), 0, 0, 2, 0, true,
     false},
};

TEST_F(SoftwareVertexTest, RefusedItemsWriteNothing) {
  for (const RefusedCase& k : kRefusedCases) {
    SCOPED_TRACE(k.name);
    std::vector<Vertex> vertices(4);
    PdHandle source = Buffer(k.sourceFvf, Pack(k.sourceFvf, vertices));
    const size_t destBytes = Layout(k.destFvf).size * 4;
    PdHandle dest = Destination(k.destFvf, 4);
    PdHandle surface = nullptr;
    if (k.destIsSurface) {
      surface = NewSurface(PD_RESOURCE_RENDER_TARGET, D3DMFMT_R5G6B5, 0, 8, 8);
      ASSERT_NE(surface, nullptr);
      // Listed with the buffers so that TearDown destroys it too, even if a later check fails.
      buffers.push_back(surface);
    }
    CommandBuffer c = SceneCommands(LitScene());
    c.StreamSource(0, k.bindStream ? source : nullptr);
    ProcessItem(c, k.start, k.index, k.count, k.destIsSurface ? surface : dest, k.flags);
    // A refused item does not fail the batch, so the untouched destination is the evidence of the
    // refusal.
    EXPECT_EQ(Run(c, device), S_OK);
    EXPECT_EQ(Contents(dest, destBytes), std::vector<uint8_t>(destBytes, 0xA5));
  }
}

// A coordinate set of code 2, or of value type 2 or 3, is counted as no bytes when
// vertices are counted yet takes its coordinates' bytes of each vertex: a buffer of such
// a format would count more vertices than it holds at its stride. No buffer of one is
// made, so it can be neither the source nor the destination of processing.
TEST_F(SoftwareVertexTest, FormatsCountedShortOfTheirStrideAreRefused) {
  // The value type of a set takes two bits from bit 24 upwards.
  auto valueType = [](uint32_t set, uint32_t type) { return type << (24 + 2 * set); };
  const struct {
    uint32_t fvf;
    bool made;
  } cases[] = {
      {Sets(1) | SetCode(0, 2), false},
      {Sets(1) | valueType(0, 2), false},
      {Sets(1) | valueType(0, 3), false},
      {kXyzwFloat | Sets(2) | SetCode(1, 2), false},
      {Sets(1), true},
      {Sets(1) | SetCode(0, 1), true},
      {Sets(1) | SetCode(0, 3), true},
      {Sets(1) | valueType(0, 1), true},
      {SetCode(0, 2) | valueType(1, 3), true},  // codes of sets the format does not have
  };
  for (const auto& c : cases) {
    PdHandle buffer = NewVertexBuffer(c.fvf, 60);
    EXPECT_EQ(buffer != nullptr, c.made) << std::hex << c.fvf;
    if (buffer)
      Destroy(buffer);
  }
}

TEST_F(SoftwareVertexTest, BuffersHeldLockedByTheRuntimeAreLeftAlone) {
  for (bool holdSource : {true, false}) {
    SCOPED_TRACE(holdSource ? "source held" : "destination held");
    PdHandle source = Buffer(0, Pack(0, std::vector<Vertex>(2)));
    PdHandle dest = Destination(kXyzwFloat, 2);
    PdLockSurfaceBlock lock;
    memset(&lock, 0, sizeof lock);
    lock.resource = holdSource ? source : dest;
    // The lock is held across the whole batch, so the driver finds the buffer already locked when
    // it comes to process it.
    table.lockSurface(&lock);
    ASSERT_EQ(lock.result, S_OK);
    CommandBuffer c = SceneCommands(Scene());
    c.StreamSource(0, source);
    ProcessItem(c, 0, 0, 2, dest);
    EXPECT_EQ(Run(c, device), S_OK);
    // The runtime's lock is still in place: its unlock is accepted.
    PdResourceBlock unlock = {lock.resource, E_FAIL};
    table.unlockSurface(&unlock);
    EXPECT_EQ(unlock.result, S_OK);
    // Locks the destination again, which is why the runtime's own lock has to be released first.
    EXPECT_EQ(Contents(dest, 32), std::vector<uint8_t>(32, 0xA5));
    // Both buffers are unlocked again afterwards.
    PdResourceBlock again = {holdSource ? dest : source, E_FAIL};
    // This buffer was never locked by the test. An invalid-call result means that the driver left
    // no lock of its own on it when it gave up on the other one.
    table.unlockSurface(&again);
    EXPECT_EQ(again.result, RESULT_INVALID_CALL);
  }
}

}  // namespace
