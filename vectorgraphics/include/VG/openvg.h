/* Public interface of the lvcanvas vector-graphics library (API version 1.1).
 *
 * Handles name objects by their address, so VGHandle is an unsigned integer
 * as wide as a machine word: 32 bits on a 32-bit build, 64 bits on a 64-bit
 * one.
 */
#ifndef LVCANVAS_VG_OPENVG_H
#define LVCANVAS_VG_OPENVG_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Only the published names leave the shared library: everything else is
 * hidden by default, and these mark the entry points as exported while the
 * library itself is being built. */
#ifndef VG_API_CALL
#if defined(LV_BUILDING_LVCANVAS)
#define VG_API_CALL extern __attribute__((visibility("default")))
#else
/* Code that merely includes the header needs no visibility attribute, just the declaration. */
#define VG_API_CALL extern
#endif
#endif
#ifndef VG_API_ENTRY
#define VG_API_ENTRY
#endif
#ifndef VG_API_EXIT
#define VG_API_EXIT
#endif

/* 1.0 and 1.0.1 share the value 1, so they can be told apart by whether the name is defined but
   not by comparing numbers. */
#define OPENVG_VERSION_1_0 1
#define OPENVG_VERSION_1_0_1 1
#define OPENVG_VERSION_1_1 2

/* The largest values of VGshort and VGint. */
#define VG_MAXSHORT 0x7FFF
#define VG_MAXINT 0x7FFFFFFF
/* Keeps every enumeration 32 bits wide. */
#define VG_MAX_ENUM 0x7FFFFFFF

typedef float VGfloat;
typedef int8_t VGbyte;
typedef uint8_t VGubyte;
typedef int16_t VGshort;
typedef int32_t VGint;
typedef uint32_t VGuint;
/* Unsigned and separate from the flag enumerations: in C++ an OR of enumerators is an integer,
   which converts to this type without a cast but would not convert back to the enumeration. */
typedef uint32_t VGbitfield;

/* Callers may pass any 32-bit value where an enumeration is expected. C++ leaves
 * a value outside the enumerators' range undefined unless the enumeration has a
 * fixed type, so it gets one there: VGint, the type its values promote to anyway. */
#ifdef __cplusplus
#define LV_VG_ENUM_TYPE : VGint
#else
#define LV_VG_ENUM_TYPE
#endif

/* Four bytes wide, so it is not interchangeable with C++ bool in arrays or through pointers, and a
   C++ bool needs a cast to be passed as one. */
typedef enum LV_VG_ENUM_TYPE {
  VG_FALSE = 0,
  VG_TRUE = 1,
  VG_BOOLEAN_FORCE_SIZE = VG_MAX_ENUM
} VGboolean;

/* The handle types below are aliases of this one integer, so the compiler accepts a paint where a
   path is expected. A wrong kind can be detected only at run time, as VG_BAD_HANDLE_ERROR. */
typedef uintptr_t VGHandle;
typedef VGHandle VGPath;
typedef VGHandle VGImage;
typedef VGHandle VGMaskLayer;
typedef VGHandle VGFont;
typedef VGHandle VGPaint;

/* No object has address 0. The cast makes the constant as wide as a handle, which a bare 0 would
   not be in a variadic call on a 64-bit build. */
#define VG_INVALID_HANDLE ((VGHandle)0)

#define VG_PATH_FORMAT_STANDARD 0

typedef enum LV_VG_ENUM_TYPE {
  /* Zero, so an error code can be tested for truth. The context keeps the first error until
     vgGetError reads it; later ones do not replace it. */
  VG_NO_ERROR = 0,
  VG_BAD_HANDLE_ERROR = 0x1000,
  VG_ILLEGAL_ARGUMENT_ERROR = 0x1001,
  VG_OUT_OF_MEMORY_ERROR = 0x1002,
  VG_PATH_CAPABILITY_ERROR = 0x1003,
  VG_UNSUPPORTED_IMAGE_FORMAT_ERROR = 0x1004,
  VG_UNSUPPORTED_PATH_FORMAT_ERROR = 0x1005,
  VG_IMAGE_IN_USE_ERROR = 0x1006,
  /* The answer of vgGetError when no context is current, as there is then no context that could
     hold an error. */
  VG_NO_CONTEXT_ERROR = 0x1007,
  VG_ERROR_CODE_FORCE_SIZE = VG_MAX_ENUM
} VGErrorCode;

/* These values select the context state that the vgSet and vgGet families work on. The groups are
   not in numeric order (0x1170 follows 0x1106 here), so a new value has to be checked against the
   whole list, not just the entry above it. */
typedef enum LV_VG_ENUM_TYPE {
  /* Mode settings */
  VG_MATRIX_MODE = 0x1100,
  VG_FILL_RULE = 0x1101,
  VG_IMAGE_QUALITY = 0x1102,
  VG_RENDERING_QUALITY = 0x1103,
  VG_BLEND_MODE = 0x1104,
  VG_IMAGE_MODE = 0x1105,

  /* Scissoring rectangles */
  VG_SCISSOR_RECTS = 0x1106,

  /* Colour transformation */
  VG_COLOR_TRANSFORM = 0x1170,
  /* A vector of eight floats: four channel scales followed by four biases. */
  VG_COLOR_TRANSFORM_VALUES = 0x1171,

  /* Stroke parameters */
  VG_STROKE_LINE_WIDTH = 0x1110,
  VG_STROKE_CAP_STYLE = 0x1111,
  VG_STROKE_JOIN_STYLE = 0x1112,
  VG_STROKE_MITER_LIMIT = 0x1113,
  /* A vector whose length is the application's choice; lengths alternate between dash and gap, and
     an empty vector turns dashing off. */
  VG_STROKE_DASH_PATTERN = 0x1114,
  VG_STROKE_DASH_PHASE = 0x1115,
  VG_STROKE_DASH_PHASE_RESET = 0x1116,

  /* Edge fill colour of VG_TILE_FILL tiling */
  VG_TILE_FILL_COLOR = 0x1120,

  /* Colour of vgClear */
  VG_CLEAR_COLOR = 0x1121,

  /* Glyph origin */
  VG_GLYPH_ORIGIN = 0x1122,

  /* Masking and scissoring */
  VG_MASKING = 0x1130,
  VG_SCISSORING = 0x1131,

  /* Pixel layout */
  VG_PIXEL_LAYOUT = 0x1140,
  VG_SCREEN_LAYOUT = 0x1141,

  /* Source format of image filters */
  VG_FILTER_FORMAT_LINEAR = 0x1150,
  VG_FILTER_FORMAT_PREMULTIPLIED = 0x1151,

  /* Destination write enable mask of image filters */
  VG_FILTER_CHANNEL_MASK = 0x1152,

  /* Implementation limits (read-only) */
  VG_MAX_SCISSOR_RECTS = 0x1160,
  /* Limits are asked for at run time because they belong to the implementation; a longer dash
     pattern than this is not used in full. */
  VG_MAX_DASH_COUNT = 0x1161,
  VG_MAX_KERNEL_SIZE = 0x1162,
  VG_MAX_SEPARABLE_KERNEL_SIZE = 0x1163,
  VG_MAX_COLOR_RAMP_STOPS = 0x1164,
  VG_MAX_IMAGE_WIDTH = 0x1165,
  VG_MAX_IMAGE_HEIGHT = 0x1166,
  VG_MAX_IMAGE_PIXELS = 0x1167,
  VG_MAX_IMAGE_BYTES = 0x1168,
  /* A float limit, so read it with vgGetf; its value need not fit the integer getters. */
  VG_MAX_FLOAT = 0x1169,
  VG_MAX_GAUSSIAN_STD_DEVIATION = 0x116A,

  /* Gives the enumeration an enumerator that needs 32 bits, which fixes its size in C, where no
     underlying type is declared. It is not a value to pass. */
  VG_PARAM_TYPE_FORCE_SIZE = VG_MAX_ENUM
} VGParamType;

/* Consecutive values of which one is chosen, unlike VGImageQuality, whose values are bits to be
   combined. */
typedef enum LV_VG_ENUM_TYPE {
  VG_RENDERING_QUALITY_NONANTIALIASED = 0x1200,
  VG_RENDERING_QUALITY_FASTER = 0x1201,
  VG_RENDERING_QUALITY_BETTER = 0x1202,
  VG_RENDERING_QUALITY_FORCE_SIZE = VG_MAX_ENUM
} VGRenderingQuality;

typedef enum LV_VG_ENUM_TYPE {
  VG_PIXEL_LAYOUT_UNKNOWN = 0x1300,
  VG_PIXEL_LAYOUT_RGB_VERTICAL = 0x1301,
  VG_PIXEL_LAYOUT_BGR_VERTICAL = 0x1302,
  VG_PIXEL_LAYOUT_RGB_HORIZONTAL = 0x1303,
  VG_PIXEL_LAYOUT_BGR_HORIZONTAL = 0x1304,
  VG_PIXEL_LAYOUT_FORCE_SIZE = VG_MAX_ENUM
} VGPixelLayout;

/* The matrix calls take no matrix selector: they act on whichever of these VG_MATRIX_MODE names at
   that moment, so the mode must be set before them. */
typedef enum LV_VG_ENUM_TYPE {
  VG_MATRIX_PATH_USER_TO_SURFACE = 0x1400,
  /* The one matrix that may hold a projective transformation; the others are affine, and their
     bottom row is taken as 0, 0, 1. */
  VG_MATRIX_IMAGE_USER_TO_SURFACE = 0x1401,
  VG_MATRIX_FILL_PAINT_TO_USER = 0x1402,
  VG_MATRIX_STROKE_PAINT_TO_USER = 0x1403,
  VG_MATRIX_GLYPH_USER_TO_SURFACE = 0x1404,
  VG_MATRIX_MODE_FORCE_SIZE = VG_MAX_ENUM
} VGMatrixMode;

typedef enum LV_VG_ENUM_TYPE {
  /* Clearing and filling do not read the source mask; the operations after them do. */
  VG_CLEAR_MASK = 0x1500,
  VG_FILL_MASK = 0x1501,
  VG_SET_MASK = 0x1502,
  VG_UNION_MASK = 0x1503,
  VG_INTERSECT_MASK = 0x1504,
  VG_SUBTRACT_MASK = 0x1505,
  VG_MASK_OPERATION_FORCE_SIZE = VG_MAX_ENUM
} VGMaskOperation;

/* Decides how the bytes given to vgAppendPathData are read: 1, 2, 4 and 4 bytes per coordinate, in
   this order. */
typedef enum LV_VG_ENUM_TYPE {
  VG_PATH_DATATYPE_S_8 = 0,
  VG_PATH_DATATYPE_S_16 = 1,
  VG_PATH_DATATYPE_S_32 = 2,
  VG_PATH_DATATYPE_F = 3,
  VG_PATH_DATATYPE_FORCE_SIZE = VG_MAX_ENUM
} VGPathDatatype;

/* These two values are the lowest bit of a path command, so they cannot be renumbered on their
   own. */
typedef enum LV_VG_ENUM_TYPE {
  VG_ABSOLUTE = 0,
  VG_RELATIVE = 1,
  VG_PATH_ABS_REL_FORCE_SIZE = VG_MAX_ENUM
} VGPathAbsRel;

/* Segment types are shifted left by one to leave bit 0 free for absolute or relative. A line is 2
   << 1 = 4, so its relative command is 4 | 1 = 5. The largest command, 24 | 1 = 25, still fits the
   byte arrays that carry segments. */
typedef enum LV_VG_ENUM_TYPE {
  VG_CLOSE_PATH = (0 << 1),
  VG_MOVE_TO = (1 << 1),
  VG_LINE_TO = (2 << 1),
  /* Horizontal and vertical lines take one coordinate, the other being kept from the current
     point. A segment's type thus fixes how many coordinates it consumes, and a miscount shifts
     everything after it. */
  VG_HLINE_TO = (3 << 1),
  VG_VLINE_TO = (4 << 1),
  VG_QUAD_TO = (5 << 1),
  VG_CUBIC_TO = (6 << 1),
  /* The S forms of the curves leave out the first control point, which is mirrored from the
     preceding segment: 2 coordinates instead of 4 here, and 4 instead of 6 for the cubic. */
  VG_SQUAD_TO = (7 << 1),
  VG_SCUBIC_TO = (8 << 1),
  /* Of the four arcs that join two points on an ellipse of given radii, the type picks one: small
     or large, counterclockwise or clockwise. The operands are the same five for each: two radii, a
     rotation and the end point. */
  VG_SCCWARC_TO = (9 << 1),
  VG_SCWARC_TO = (10 << 1),
  VG_LCCWARC_TO = (11 << 1),
  VG_LCWARC_TO = (12 << 1),
  VG_PATH_SEGMENT_FORCE_SIZE = VG_MAX_ENUM
} VGPathSegment;

typedef enum LV_VG_ENUM_TYPE {
  /* Since VG_ABSOLUTE is 0, an absolute command equals its bare segment type: both are 2 here, and
     the relative move is 3. Closing a path has no such pair because it has no coordinates. */
  VG_MOVE_TO_ABS = VG_MOVE_TO | VG_ABSOLUTE,
  VG_MOVE_TO_REL = VG_MOVE_TO | VG_RELATIVE,
  VG_LINE_TO_ABS = VG_LINE_TO | VG_ABSOLUTE,
  VG_LINE_TO_REL = VG_LINE_TO | VG_RELATIVE,
  VG_HLINE_TO_ABS = VG_HLINE_TO | VG_ABSOLUTE,
  VG_HLINE_TO_REL = VG_HLINE_TO | VG_RELATIVE,
  VG_VLINE_TO_ABS = VG_VLINE_TO | VG_ABSOLUTE,
  VG_VLINE_TO_REL = VG_VLINE_TO | VG_RELATIVE,
  VG_QUAD_TO_ABS = VG_QUAD_TO | VG_ABSOLUTE,
  VG_QUAD_TO_REL = VG_QUAD_TO | VG_RELATIVE,
  VG_CUBIC_TO_ABS = VG_CUBIC_TO | VG_ABSOLUTE,
  VG_CUBIC_TO_REL = VG_CUBIC_TO | VG_RELATIVE,
  VG_SQUAD_TO_ABS = VG_SQUAD_TO | VG_ABSOLUTE,
  VG_SQUAD_TO_REL = VG_SQUAD_TO | VG_RELATIVE,
  VG_SCUBIC_TO_ABS = VG_SCUBIC_TO | VG_ABSOLUTE,
  VG_SCUBIC_TO_REL = VG_SCUBIC_TO | VG_RELATIVE,
  VG_SCCWARC_TO_ABS = VG_SCCWARC_TO | VG_ABSOLUTE,
  VG_SCCWARC_TO_REL = VG_SCCWARC_TO | VG_RELATIVE,
  VG_SCWARC_TO_ABS = VG_SCWARC_TO | VG_ABSOLUTE,
  VG_SCWARC_TO_REL = VG_SCWARC_TO | VG_RELATIVE,
  VG_LCCWARC_TO_ABS = VG_LCCWARC_TO | VG_ABSOLUTE,
  VG_LCCWARC_TO_REL = VG_LCCWARC_TO | VG_RELATIVE,
  VG_LCWARC_TO_ABS = VG_LCWARC_TO | VG_ABSOLUTE,
  VG_LCWARC_TO_REL = VG_LCWARC_TO | VG_RELATIVE,
  VG_PATH_COMMAND_FORCE_SIZE = VG_MAX_ENUM
} VGPathCommand;

/* One bit per operation a path may take part in. FROM and TO separate reading a path as a source
   from writing it as a destination. */
typedef enum LV_VG_ENUM_TYPE {
  VG_PATH_CAPABILITY_APPEND_FROM = (1 << 0),
  VG_PATH_CAPABILITY_APPEND_TO = (1 << 1),
  VG_PATH_CAPABILITY_MODIFY = (1 << 2),
  VG_PATH_CAPABILITY_TRANSFORM_FROM = (1 << 3),
  VG_PATH_CAPABILITY_TRANSFORM_TO = (1 << 4),
  VG_PATH_CAPABILITY_INTERPOLATE_FROM = (1 << 5),
  VG_PATH_CAPABILITY_INTERPOLATE_TO = (1 << 6),
  VG_PATH_CAPABILITY_PATH_LENGTH = (1 << 7),
  VG_PATH_CAPABILITY_POINT_ALONG_PATH = (1 << 8),
  VG_PATH_CAPABILITY_TANGENT_ALONG_PATH = (1 << 9),
  VG_PATH_CAPABILITY_PATH_BOUNDS = (1 << 10),
  VG_PATH_CAPABILITY_PATH_TRANSFORMED_BOUNDS = (1 << 11),
  /* Sets bits 0 to 11, which is 0xFFF. A capability added at bit 12 would not be covered until
     this shift is raised too. */
  VG_PATH_CAPABILITY_ALL = (1 << 12) - 1,
  VG_PATH_CAPABILITIES_FORCE_SIZE = VG_MAX_ENUM
} VGPathCapabilities;

typedef enum LV_VG_ENUM_TYPE {
  VG_PATH_FORMAT = 0x1600,
  VG_PATH_DATATYPE = 0x1601,
  /* A stored value v stands for v * scale + bias: with scale 2 and bias 1, a stored 3 means 7.
     Like the format and datatype, both are fixed when the path is created. */
  VG_PATH_SCALE = 0x1602,
  VG_PATH_BIAS = 0x1603,
  /* Grows with appended data and drops to 0 when the path is cleared. */
  VG_PATH_NUM_SEGMENTS = 0x1604,
  VG_PATH_NUM_COORDS = 0x1605,
  VG_PATH_PARAM_TYPE_FORCE_SIZE = VG_MAX_ENUM
} VGPathParamType;

typedef enum LV_VG_ENUM_TYPE {
  VG_CAP_BUTT = 0x1700,
  VG_CAP_ROUND = 0x1701,
  VG_CAP_SQUARE = 0x1702,
  VG_CAP_STYLE_FORCE_SIZE = VG_MAX_ENUM
} VGCapStyle;

typedef enum LV_VG_ENUM_TYPE {
  /* A miter longer than VG_STROKE_MITER_LIMIT allows is drawn as a bevel. */
  VG_JOIN_MITER = 0x1800,
  VG_JOIN_ROUND = 0x1801,
  VG_JOIN_BEVEL = 0x1802,
  VG_JOIN_STYLE_FORCE_SIZE = VG_MAX_ENUM
} VGJoinStyle;

typedef enum LV_VG_ENUM_TYPE {
  /* The rules differ where an outline overlaps itself: an area wound twice in the same direction
     is a hole under even-odd and filled under non-zero. */
  VG_EVEN_ODD = 0x1900,
  VG_NON_ZERO = 0x1901,
  VG_FILL_RULE_FORCE_SIZE = VG_MAX_ENUM
} VGFillRule;

/* Flags, so that 3 strokes and fills in one vgDrawPath call. vgGetPaint, by contrast, asks about
   one of them. */
typedef enum LV_VG_ENUM_TYPE {
  VG_STROKE_PATH = (1 << 0),
  VG_FILL_PATH = (1 << 1),
  VG_PAINT_MODE_FORCE_SIZE = VG_MAX_ENUM
} VGPaintMode;

typedef enum LV_VG_ENUM_TYPE {
  /* Colour paint */
  VG_PAINT_TYPE = 0x1A00,
  VG_PAINT_COLOR = 0x1A01,
  VG_PAINT_COLOR_RAMP_SPREAD_MODE = 0x1A02,
  /* Numbered after the pattern mode although listed with the ramp settings; the next free value is
     therefore not found by looking at the last entry. */
  VG_PAINT_COLOR_RAMP_PREMULTIPLIED = 0x1A07,
  /* A flat vector of five floats per stop: the offset, then red, green, blue and alpha. Its length
     must be a multiple of five. */
  VG_PAINT_COLOR_RAMP_STOPS = 0x1A03,

  /* Linear gradient paint */
  VG_PAINT_LINEAR_GRADIENT = 0x1A04,

  /* Radial gradient paint */
  VG_PAINT_RADIAL_GRADIENT = 0x1A05,

  /* Pattern paint */
  VG_PAINT_PATTERN_TILING_MODE = 0x1A06,

  VG_PAINT_PARAM_TYPE_FORCE_SIZE = VG_MAX_ENUM
} VGPaintParamType;

typedef enum LV_VG_ENUM_TYPE {
  VG_PAINT_TYPE_COLOR = 0x1B00,
  VG_PAINT_TYPE_LINEAR_GRADIENT = 0x1B01,
  VG_PAINT_TYPE_RADIAL_GRADIENT = 0x1B02,
  /* Draws with the image attached through vgPaintPattern, so the type alone is not enough to get a
     pattern. */
  VG_PAINT_TYPE_PATTERN = 0x1B03,
  VG_PAINT_TYPE_FORCE_SIZE = VG_MAX_ENUM
} VGPaintType;

/* What a gradient does outside offsets 0 to 1. Offset 1.25 is read as 1 when padded, 0.25 when
   repeated and 0.75 when reflected. */
typedef enum LV_VG_ENUM_TYPE {
  VG_COLOR_RAMP_SPREAD_PAD = 0x1C00,
  VG_COLOR_RAMP_SPREAD_REPEAT = 0x1C01,
  VG_COLOR_RAMP_SPREAD_REFLECT = 0x1C02,
  VG_COLOR_RAMP_SPREAD_MODE_FORCE_SIZE = VG_MAX_ENUM
} VGColorRampSpreadMode;

typedef enum LV_VG_ENUM_TYPE {
  /* Uses the context's VG_TILE_FILL_COLOR outside the image. The same modes serve pattern paints
     and the edges seen by the convolution and blur filters. */
  VG_TILE_FILL = 0x1D00,
  VG_TILE_PAD = 0x1D01,
  VG_TILE_REPEAT = 0x1D02,
  VG_TILE_REFLECT = 0x1D03,
  VG_TILING_MODE_FORCE_SIZE = VG_MAX_ENUM
} VGTilingMode;

typedef enum LV_VG_ENUM_TYPE {
  /* RGBA channel order */
  VG_sRGBX_8888 = 0,
  /* The low six bits number the pixel format and bits 6 and 7 choose the channel order, so this
     format is 1 here and 65, 129 and 193 in the other orders. A leading s or l tells sRGB from
     linear colour, and PRE marks premultiplied alpha. Since 0 is a format as well, it cannot serve
     as "no format". */
  VG_sRGBA_8888 = 1,
  VG_sRGBA_8888_PRE = 2,
  VG_sRGB_565 = 3,
  VG_sRGBA_5551 = 4,
  VG_sRGBA_4444 = 5,
  VG_sL_8 = 6,
  VG_lRGBX_8888 = 7,
  VG_lRGBA_8888 = 8,
  VG_lRGBA_8888_PRE = 9,
  VG_lL_8 = 10,
  VG_A_8 = 11,
  /* Less than a byte per pixel from here on, so a row's size has to be rounded up to whole bytes. */
  VG_BW_1 = 12,
  VG_A_1 = 13,
  VG_A_4 = 14,

  /* ARGB channel order */
  VG_sXRGB_8888 = 0 | (1 << 6),
  VG_sARGB_8888 = 1 | (1 << 6),
  VG_sARGB_8888_PRE = 2 | (1 << 6),
  /* Base 4 again, as in VG_sRGBA_5551, with the name's digits turned round because alpha now comes
     first. Base 3 is left out of this group: without alpha, 565 has nothing to move to the front. */
  VG_sARGB_1555 = 4 | (1 << 6),
  VG_sARGB_4444 = 5 | (1 << 6),
  VG_lXRGB_8888 = 7 | (1 << 6),
  VG_lARGB_8888 = 8 | (1 << 6),
  VG_lARGB_8888_PRE = 9 | (1 << 6),

  /* BGRA channel order */
  VG_sBGRX_8888 = 0 | (1 << 7),
  VG_sBGRA_8888 = 1 | (1 << 7),
  VG_sBGRA_8888_PRE = 2 | (1 << 7),
  /* 565 does appear in this group, as 3 | 128 = 131, because swapping red and blue changes it even
     without alpha. */
  VG_sBGR_565 = 3 | (1 << 7),
  VG_sBGRA_5551 = 4 | (1 << 7),
  VG_sBGRA_4444 = 5 | (1 << 7),
  VG_lBGRX_8888 = 7 | (1 << 7),
  VG_lBGRA_8888 = 8 | (1 << 7),
  VG_lBGRA_8888_PRE = 9 | (1 << 7),

  /* ABGR channel order */
  VG_sXBGR_8888 = 0 | (1 << 6) | (1 << 7),
  /* Both order bits are set: alpha comes first and the colours are reversed. */
  VG_sABGR_8888 = 1 | (1 << 6) | (1 << 7),
  VG_sABGR_8888_PRE = 2 | (1 << 6) | (1 << 7),
  VG_sABGR_1555 = 4 | (1 << 6) | (1 << 7),
  VG_sABGR_4444 = 5 | (1 << 6) | (1 << 7),
  VG_lXBGR_8888 = 7 | (1 << 6) | (1 << 7),
  VG_lABGR_8888 = 8 | (1 << 6) | (1 << 7),
  VG_lABGR_8888_PRE = 9 | (1 << 6) | (1 << 7),

  VG_IMAGE_FORMAT_FORCE_SIZE = VG_MAX_ENUM
} VGImageFormat;

/* Bits, because vgCreateImage takes the set of qualities an image may be drawn with;
   VG_IMAGE_QUALITY then selects one of them. */
typedef enum LV_VG_ENUM_TYPE {
  VG_IMAGE_QUALITY_NONANTIALIASED = (1 << 0),
  VG_IMAGE_QUALITY_FASTER = (1 << 1),
  VG_IMAGE_QUALITY_BETTER = (1 << 2),
  VG_IMAGE_QUALITY_FORCE_SIZE = VG_MAX_ENUM
} VGImageQuality;

typedef enum LV_VG_ENUM_TYPE {
  VG_IMAGE_FORMAT = 0x1E00,
  VG_IMAGE_WIDTH = 0x1E01,
  VG_IMAGE_HEIGHT = 0x1E02,
  VG_IMAGE_PARAM_TYPE_FORCE_SIZE = VG_MAX_ENUM
} VGImageParamType;

typedef enum LV_VG_ENUM_TYPE {
  /* Chooses how an image meets the fill paint: drawn without it, multiplied by it, or used as a
     stencil through which the paint shows. */
  VG_DRAW_IMAGE_NORMAL = 0x1F00,
  VG_DRAW_IMAGE_MULTIPLY = 0x1F01,
  VG_DRAW_IMAGE_STENCIL = 0x1F02,
  VG_IMAGE_MODE_FORCE_SIZE = VG_MAX_ENUM
} VGImageMode;

/* Red is the highest bit and alpha the lowest, so a VG_FILTER_CHANNEL_MASK of 15 writes the four
   channels and 9 writes red and alpha. vgLookupSingle wants a single channel here. */
typedef enum LV_VG_ENUM_TYPE {
  VG_RED = (1 << 3),
  VG_GREEN = (1 << 2),
  VG_BLUE = (1 << 1),
  VG_ALPHA = (1 << 0),
  VG_IMAGE_CHANNEL_FORCE_SIZE = VG_MAX_ENUM
} VGImageChannel;

typedef enum LV_VG_ENUM_TYPE {
  VG_BLEND_SRC = 0x2000,
  VG_BLEND_SRC_OVER = 0x2001,
  VG_BLEND_DST_OVER = 0x2002,
  VG_BLEND_SRC_IN = 0x2003,
  VG_BLEND_DST_IN = 0x2004,
  VG_BLEND_MULTIPLY = 0x2005,
  VG_BLEND_SCREEN = 0x2006,
  VG_BLEND_DARKEN = 0x2007,
  VG_BLEND_LIGHTEN = 0x2008,
  VG_BLEND_ADDITIVE = 0x2009,
  VG_BLEND_MODE_FORCE_SIZE = VG_MAX_ENUM
} VGBlendMode;

typedef enum LV_VG_ENUM_TYPE {
  /* This block lies apart from the neighbouring ones, which go from 0x2000 to 0x2100 and on. */
  VG_FONT_NUM_GLYPHS = 0x2F00,
  VG_FONT_PARAM_TYPE_FORCE_SIZE = VG_MAX_ENUM
} VGFontParamType;

/* The key says which enumeration the setting is read as, VGImageFormat or VGPathDatatype. That is
   why vgHardwareQuery takes the setting as a plain VGint. */
typedef enum LV_VG_ENUM_TYPE {
  VG_IMAGE_FORMAT_QUERY = 0x2100,
  VG_PATH_DATATYPE_QUERY = 0x2101,
  VG_HARDWARE_QUERY_TYPE_FORCE_SIZE = VG_MAX_ENUM
} VGHardwareQueryType;

/* Both answers are nonzero, so a result has to be compared with one of them and not tested for
   truth. */
typedef enum LV_VG_ENUM_TYPE {
  VG_HARDWARE_ACCELERATED = 0x2200,
  VG_HARDWARE_UNACCELERATED = 0x2201,
  VG_HARDWARE_QUERY_RESULT_FORCE_SIZE = VG_MAX_ENUM
} VGHardwareQueryResult;

typedef enum LV_VG_ENUM_TYPE {
  VG_VENDOR = 0x2300,
  VG_RENDERER = 0x2301,
  VG_VERSION = 0x2302,
  VG_EXTENSIONS = 0x2303,
  VG_STRING_ID_FORCE_SIZE = VG_MAX_ENUM
} VGStringID;

/* Errors, flush and finish */
VG_API_CALL VGErrorCode VG_API_ENTRY vgGetError(void) VG_API_EXIT;
/* Pushes pending drawing on its way without waiting for it, whereas vgFinish returns once it is
   complete. */
VG_API_CALL void VG_API_ENTRY vgFlush(void) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgFinish(void) VG_API_EXIT;

/* Context parameters */
VG_API_CALL void VG_API_ENTRY vgSetf(VGParamType type, VGfloat value) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgSeti(VGParamType type, VGint value) VG_API_EXIT;
/* Vector settings need the count, as the function cannot tell an array's length; it must suit the
   parameter. */
VG_API_CALL void VG_API_ENTRY vgSetfv(VGParamType type, VGint count,
                                      const VGfloat* values) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgSetiv(VGParamType type, VGint count,
                                      const VGint* values) VG_API_EXIT;
VG_API_CALL VGfloat VG_API_ENTRY vgGetf(VGParamType type) VG_API_EXIT;
VG_API_CALL VGint VG_API_ENTRY vgGeti(VGParamType type) VG_API_EXIT;
/* Gives the number of elements to make room for before vgGetfv or vgGetiv is called with that
   count. */
VG_API_CALL VGint VG_API_ENTRY vgGetVectorSize(VGParamType type) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgGetfv(VGParamType type, VGint count, VGfloat* values) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgGetiv(VGParamType type, VGint count, VGint* values) VG_API_EXIT;

/* Object parameters */
VG_API_CALL void VG_API_ENTRY vgSetParameterf(VGHandle object, VGint paramType,
                                              VGfloat value) VG_API_EXIT;
/* The parameter is a VGint and not an enumeration because its meaning depends on the object: path,
   paint, image and font parameters all pass through here. */
VG_API_CALL void VG_API_ENTRY vgSetParameteri(VGHandle object, VGint paramType,
                                              VGint value) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgSetParameterfv(VGHandle object, VGint paramType, VGint count,
                                               const VGfloat* values) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgSetParameteriv(VGHandle object, VGint paramType, VGint count,
                                               const VGint* values) VG_API_EXIT;
VG_API_CALL VGfloat VG_API_ENTRY vgGetParameterf(VGHandle object, VGint paramType) VG_API_EXIT;
VG_API_CALL VGint VG_API_ENTRY vgGetParameteri(VGHandle object, VGint paramType) VG_API_EXIT;
/* The counterpart of vgGetVectorSize for objects, needed for instance to size a buffer for the
   colour ramp stops. */
VG_API_CALL VGint VG_API_ENTRY vgGetParameterVectorSize(VGHandle object,
                                                        VGint paramType) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgGetParameterfv(VGHandle object, VGint paramType, VGint count,
                                               VGfloat* values) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgGetParameteriv(VGHandle object, VGint paramType, VGint count,
                                               VGint* values) VG_API_EXIT;

/* Matrices */
VG_API_CALL void VG_API_ENTRY vgLoadIdentity(void) VG_API_EXIT;
/* Reads nine floats, column by column, so the translation is in m[6] and m[7] and the projective
   terms are in m[2], m[5] and m[8]. */
VG_API_CALL void VG_API_ENTRY vgLoadMatrix(const VGfloat* m) VG_API_EXIT;
/* Writes nine floats in the same order, so the result can be handed back to vgLoadMatrix
   unchanged. */
VG_API_CALL void VG_API_ENTRY vgGetMatrix(VGfloat* m) VG_API_EXIT;
/* Multiplies on the right: of several calls in a row, the last one is the first to act on a point.
   A translation followed by a scale therefore scales about the translated origin. */
VG_API_CALL void VG_API_ENTRY vgMultMatrix(const VGfloat* m) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgTranslate(VGfloat tx, VGfloat ty) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgScale(VGfloat sx, VGfloat sy) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgShear(VGfloat shx, VGfloat shy) VG_API_EXIT;
/* The angle is in degrees and turns counterclockwise, with the y axis pointing up. */
VG_API_CALL void VG_API_ENTRY vgRotate(VGfloat angle) VG_API_EXIT;

/* Masks and mask layers */
VG_API_CALL void VG_API_ENTRY vgMask(VGHandle mask, VGMaskOperation operation, VGint x, VGint y,
                                     VGint width, VGint height) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgRenderToMask(VGPath path, VGbitfield paintModes,
                                             VGMaskOperation operation) VG_API_EXIT;
VG_API_CALL VGMaskLayer VG_API_ENTRY vgCreateMaskLayer(VGint width, VGint height) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgDestroyMaskLayer(VGMaskLayer maskLayer) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgFillMaskLayer(VGMaskLayer maskLayer, VGint x, VGint y, VGint width,
                                              VGint height, VGfloat value) VG_API_EXIT;
/* Copies from the surface's mask into the layer: dx and dy are in the layer, sx and sy on the
   surface. vgMask with a layer handle goes the other way. */
VG_API_CALL void VG_API_ENTRY vgCopyMask(VGMaskLayer maskLayer, VGint dx, VGint dy, VGint sx,
                                         VGint sy, VGint width, VGint height) VG_API_EXIT;
/* Fills with VG_CLEAR_COLOR. Scissoring applies, so part of the rectangle may be left as it was. */
VG_API_CALL void VG_API_ENTRY vgClear(VGint x, VGint y, VGint width, VGint height) VG_API_EXIT;

/* Paths */
VG_API_CALL VGPath VG_API_ENTRY vgCreatePath(VGint pathFormat, VGPathDatatype datatype,
                                             VGfloat scale, VGfloat bias, VGint segmentCapacityHint,
                                             VGint coordCapacityHint,
                                             VGbitfield capabilities) VG_API_EXIT;
/* Empties the path but keeps the handle, format, datatype, scale and bias. The capabilities are
   replaced by the ones given. */
VG_API_CALL void VG_API_ENTRY vgClearPath(VGPath path, VGbitfield capabilities) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgDestroyPath(VGPath path) VG_API_EXIT;
/* Takes capabilities away for good as far as this call goes; clearing the path is what can grant
   them again. */
VG_API_CALL void VG_API_ENTRY vgRemovePathCapabilities(VGPath path,
                                                       VGbitfield capabilities) VG_API_EXIT;
VG_API_CALL VGbitfield VG_API_ENTRY vgGetPathCapabilities(VGPath path) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgAppendPath(VGPath dstPath, VGPath srcPath) VG_API_EXIT;
/* No coordinate count is passed: it follows from the segment types, and the data must be in the
   path's own datatype and aligned for it. */
VG_API_CALL void VG_API_ENTRY vgAppendPathData(VGPath dstPath, VGint numSegments,
                                               const VGubyte* pathSegments,
                                               const void* pathData) VG_API_EXIT;
/* Replaces coordinates in place. Segment types stay as they are, so the data must match the
   existing segments, in count as well as in datatype. */
VG_API_CALL void VG_API_ENTRY vgModifyPathCoords(VGPath dstPath, VGint startIndex,
                                                 VGint numSegments,
                                                 const void* pathData) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgTransformPath(VGPath dstPath, VGPath srcPath) VG_API_EXIT;
/* Both paths must have the same sequence of segment types once absolute and relative are
   disregarded; otherwise the result is VG_FALSE. An amount of 0 gives the start path and 1 the end
   path. */
VG_API_CALL VGboolean VG_API_ENTRY vgInterpolatePath(VGPath dstPath, VGPath startPath,
                                                     VGPath endPath, VGfloat amount) VG_API_EXIT;
VG_API_CALL VGfloat VG_API_ENTRY vgPathLength(VGPath path, VGint startSegment,
                                              VGint numSegments) VG_API_EXIT;
/* The point and the tangent are separate pairs of outputs, and a pair that is not wanted may be
   passed as NULL. */
VG_API_CALL void VG_API_ENTRY vgPointAlongPath(VGPath path, VGint startSegment, VGint numSegments,
                                               VGfloat distance, VGfloat* x, VGfloat* y,
                                               VGfloat* tangentX, VGfloat* tangentY) VG_API_EXIT;
/* An empty path is reported with a width and height of -1, which sets it apart from a single
   point, whose bounds are 0 by 0. */
VG_API_CALL void VG_API_ENTRY vgPathBounds(VGPath path, VGfloat* minX, VGfloat* minY,
                                           VGfloat* width, VGfloat* height) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgPathTransformedBounds(VGPath path, VGfloat* minX, VGfloat* minY,
                                                      VGfloat* width, VGfloat* height) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgDrawPath(VGPath path, VGbitfield paintModes) VG_API_EXIT;

/* Paints */
VG_API_CALL VGPaint VG_API_ENTRY vgCreatePaint(void) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgDestroyPaint(VGPaint paint) VG_API_EXIT;
/* One paint can be set for filling and stroking together by combining the flags. VG_INVALID_HANDLE
   brings back the default paint. */
VG_API_CALL void VG_API_ENTRY vgSetPaint(VGPaint paint, VGbitfield paintModes) VG_API_EXIT;
VG_API_CALL VGPaint VG_API_ENTRY vgGetPaint(VGPaintMode paintMode) VG_API_EXIT;
/* Packed with red in the top byte and alpha in the lowest, so opaque red is 0xFF0000FF. */
VG_API_CALL void VG_API_ENTRY vgSetColor(VGPaint paint, VGuint rgba) VG_API_EXIT;
VG_API_CALL VGuint VG_API_ENTRY vgGetColor(VGPaint paint) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgPaintPattern(VGPaint paint, VGImage pattern) VG_API_EXIT;

/* Images */
VG_API_CALL VGImage VG_API_ENTRY vgCreateImage(VGImageFormat format, VGint width, VGint height,
                                               VGbitfield allowedQuality) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgDestroyImage(VGImage image) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgClearImage(VGImage image, VGint x, VGint y, VGint width,
                                           VGint height) VG_API_EXIT;
/* The stride is in bytes and may be negative, which reads the rows in the opposite order in
   memory. Image rows run from the bottom up. */
VG_API_CALL void VG_API_ENTRY vgImageSubData(VGImage image, const void* data, VGint dataStride,
                                             VGImageFormat dataFormat, VGint x, VGint y,
                                             VGint width, VGint height) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgGetImageSubData(VGImage image, void* data, VGint dataStride,
                                                VGImageFormat dataFormat, VGint x, VGint y,
                                                VGint width, VGint height) VG_API_EXIT;
/* The child is a window onto the parent's pixels, not a copy: drawing into one shows in the other. */
VG_API_CALL VGImage VG_API_ENTRY vgChildImage(VGImage parent, VGint x, VGint y, VGint width,
                                              VGint height) VG_API_EXIT;
VG_API_CALL VGImage VG_API_ENTRY vgGetParent(VGImage image) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgCopyImage(VGImage dst, VGint dx, VGint dy, VGImage src, VGint sx,
                                          VGint sy, VGint width, VGint height,
                                          VGboolean dither) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgDrawImage(VGImage image) VG_API_EXIT;
/* Pixels are copied straight to surface coordinates, without the matrices, paint or blending that
   vgDrawImage goes through. */
VG_API_CALL void VG_API_ENTRY vgSetPixels(VGint dx, VGint dy, VGImage src, VGint sx, VGint sy,
                                          VGint width, VGint height) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgWritePixels(const void* data, VGint dataStride,
                                            VGImageFormat dataFormat, VGint dx, VGint dy,
                                            VGint width, VGint height) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgGetPixels(VGImage dst, VGint dx, VGint dy, VGint sx, VGint sy,
                                          VGint width, VGint height) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgReadPixels(void* data, VGint dataStride, VGImageFormat dataFormat,
                                           VGint sx, VGint sy, VGint width,
                                           VGint height) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgCopyPixels(VGint dx, VGint dy, VGint sx, VGint sy, VGint width,
                                           VGint height) VG_API_EXIT;

/* Fonts and glyphs */
VG_API_CALL VGFont VG_API_ENTRY vgCreateFont(VGint glyphCapacityHint) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgDestroyFont(VGFont font) VG_API_EXIT;
/* In C and C++ the [2] of these parameters is not checked: each is a plain pointer and must lead
   to two floats. */
VG_API_CALL void VG_API_ENTRY vgSetGlyphToPath(VGFont font, VGuint glyphIndex, VGPath path,
                                               VGboolean isHinted, const VGfloat glyphOrigin[2],
                                               const VGfloat escapement[2]) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgSetGlyphToImage(VGFont font, VGuint glyphIndex, VGImage image,
                                                const VGfloat glyphOrigin[2],
                                                const VGfloat escapement[2]) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgClearGlyph(VGFont font, VGuint glyphIndex) VG_API_EXIT;
/* Moves VG_GLYPH_ORIGIN on by the glyph's escapement, so successive calls set a line of text; set
   the origin before the first. */
VG_API_CALL void VG_API_ENTRY vgDrawGlyph(VGFont font, VGuint glyphIndex, VGbitfield paintModes,
                                          VGboolean allowAutoHinting) VG_API_EXIT;
/* The adjustment arrays add to the escapements, one entry per glyph, and either may be NULL. */
VG_API_CALL void VG_API_ENTRY vgDrawGlyphs(VGFont font, VGint glyphCount,
                                           const VGuint* glyphIndices, const VGfloat* adjustments_x,
                                           const VGfloat* adjustments_y, VGbitfield paintModes,
                                           VGboolean allowAutoHinting) VG_API_EXIT;

/* Image filters */
VG_API_CALL void VG_API_ENTRY vgColorMatrix(VGImage dst, VGImage src,
                                            const VGfloat* matrix) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgConvolve(VGImage dst, VGImage src, VGint kernelWidth,
                                         VGint kernelHeight, VGint shiftX, VGint shiftY,
                                         const VGshort* kernel, VGfloat scale, VGfloat bias,
                                         VGTilingMode tilingMode) VG_API_EXIT;
/* Takes one row and one column of weights in place of a full kernel: for 5 by 5 that is 10 values
   instead of 25. */
VG_API_CALL void VG_API_ENTRY vgSeparableConvolve(VGImage dst, VGImage src, VGint kernelWidth,
                                                  VGint kernelHeight, VGint shiftX, VGint shiftY,
                                                  const VGshort* kernelX, const VGshort* kernelY,
                                                  VGfloat scale, VGfloat bias,
                                                  VGTilingMode tilingMode) VG_API_EXIT;
VG_API_CALL void VG_API_ENTRY vgGaussianBlur(VGImage dst, VGImage src, VGfloat stdDeviationX,
                                             VGfloat stdDeviationY,
                                             VGTilingMode tilingMode) VG_API_EXIT;
/* Each table is indexed by an 8-bit channel value, so it must hold 256 entries. */
VG_API_CALL void VG_API_ENTRY vgLookup(VGImage dst, VGImage src, const VGubyte* redLUT,
                                       const VGubyte* greenLUT, const VGubyte* blueLUT,
                                       const VGubyte* alphaLUT, VGboolean outputLinear,
                                       VGboolean outputPremultiplied) VG_API_EXIT;
/* One channel indexes 256 packed pixels, so a single source value sets all four output channels. */
VG_API_CALL void VG_API_ENTRY vgLookupSingle(VGImage dst, VGImage src, const VGuint* lookupTable,
                                             VGImageChannel sourceChannel, VGboolean outputLinear,
                                             VGboolean outputPremultiplied) VG_API_EXIT;

/* Queries */
VG_API_CALL VGHardwareQueryResult VG_API_ENTRY vgHardwareQuery(VGHardwareQueryType key,
                                                               VGint setting) VG_API_EXIT;
/* The string belongs to the library, so do not free it. It is typed as unsigned bytes and needs a
   cast for the usual char functions. */
VG_API_CALL const VGubyte* VG_API_ENTRY vgGetString(VGStringID name) VG_API_EXIT;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* LVCANVAS_VG_OPENVG_H */
