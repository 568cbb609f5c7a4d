// The graphics device layer: interfaces, records and constants shaped after
// the Direct3D 8 calls the renderer makes, with Direct3D's numeric values
// (material and mesh files store some of them).
//
// Objects are reference counted: whoever receives an interface pointer from a
// Create or Get call owns one reference and gives it back with Release. A
// device stays alive while any of its resources is referenced. The back-end
// (recording or OpenGL) is chosen before Direct3DCreate8, see Backend.h.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- basic types

typedef uint8_t BYTE;
typedef uint16_t WORD;
// Fixed at 32 bits because `unsigned long` is 64 bits wide on many 64-bit systems, while shader
// tokens, packed colours and stored format codes need this width everywhere.
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int32_t LONG;
typedef uint32_t ULONG;
// Four bytes wide, unlike C++ `bool`. Any nonzero value counts as true, so test against zero
// instead of comparing with TRUE.
typedef int32_t BOOL;
typedef float FLOAT;
typedef int32_t HRESULT;
typedef const void* LPCVOID;
// Packed as 0xAARRGGBB, alpha in the top byte: 0x80FF0000 is red at about half opacity.
typedef DWORD D3DCOLOR;

// The window token the application hands over; the device has one window of its own.
typedef struct HWND__* HWND;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// The top bit marks failure, so the test is on the sign. The cast matters for an unsigned
// argument, which without it would compare as >= 0 whatever its value.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// ---------------------------------------------------------------- results

constexpr HRESULT D3D_OK = 0;
// The literal exceeds the largest positive HRESULT, so the cast wraps it to a negative number
// (0x80004005 becomes -2147467259), which is what makes FAILED true for it.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);

constexpr UINT D3D_SDK_VERSION = 120;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---------------------------------------------------------------- records

struct RECT
{
    // Right and bottom lie just outside the area, so the width is right - left: {0, 0, 64, 32}
    // covers 64 columns and 32 rows.
    LONG left, top, right, bottom;
};

struct D3DRECT
{
    LONG x1, y1, x2, y2;
};

// Present's dirty region; the device presents the whole back buffer and never reads it.
struct RGNDATA;

struct D3DVECTOR
{
    float x, y, z;
};

// Unclamped floats in r, g, b, a order, not the alpha-first order of a packed D3DCOLOR, so
// converting between them needs both scaling by 255 and reordering.
struct D3DCOLORVALUE
{
    float r, g, b, a;
};

// Row-major; points are row vectors (p' = p x M), as in the renderer's maths.
struct D3DMATRIX
{
    // Both views share the same 16 floats: _41 is m[3][0]. With row vectors the translation sits
    // in the fourth row, so an identity matrix with _41 = 10 moves (1, 2, 3) to (11, 2, 3).
    // Value-initialising with {} gives a zero matrix, not the identity.
    union
    {
        struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DVIEWPORT8
{
    // X, Y, Width and Height are pixels of the render target; MinZ and MaxZ give the depth range
    // that projected z is mapped to, normally 0 to 1.
    DWORD X, Y, Width, Height;
    float MinZ, MaxZ;
};

// Numbering starts at 1, so a zero-filled D3DLIGHT8, such as a fresh LightSlot, has a Type that
// matches none of these kinds until it is set.
enum D3DLIGHTTYPE : DWORD
{
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

// The kind decides which fields count: a directional light uses Direction but not Position, Range
// or attenuation; a point light ignores Direction and the cone fields; a spot light uses them all.
struct D3DLIGHT8
{
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    // Brightness at distance d is scaled by 1 / (A0 + A1 * d + A2 * d * d). With 1, 0 and 0.25, a
    // point 2 units away gets 1 / (1 + 0 + 1) = 0.5. Three zeros would divide by zero.
    float Attenuation0, Attenuation1, Attenuation2;
    float Theta; // full inner cone angle, radians
    float Phi;   // full outer cone angle, radians
};

// The colours come in a different order from D3DLIGHT8 (ambient before specular here, after it
// there), so the two must be copied field by field. The order is also part of the layout of any
// record stored as raw bytes.
struct D3DMATERIAL8
{
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};

struct D3DLOCKED_RECT
{
    INT Pitch; // bytes from one row to the next
    // First byte of the locked area. Pixel (x, y) is at y * Pitch + x * bytes per pixel: with
    // Pitch 256 and a 4-byte format, pixel (3, 2) is at byte 524. Step rows by Pitch, not by
    // width, since rows may be padded.
    void* pBits;
};

// ---------------------------------------------------------------- formats and kinds

enum D3DFORMAT : DWORD
{
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    // Names list the channels from the highest bit down, so on a little-endian machine the bytes
    // in memory run B, G, R, A.
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    // The digits after S count stencil bits: one here, eight in D24S8, four in D24X4S4. X marks
    // unused bits, so D24X8 has no stencil.
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    // Two bytes an index, reaching vertex 65535 at most before the base vertex is added; INDEX32
    // takes four bytes.
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
};

enum D3DRESOURCETYPE : DWORD
{
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

enum D3DPOOL : DWORD
{
    D3DPOOL_DEFAULT = 0,   // lost at Reset: must be released before it
    D3DPOOL_MANAGED = 1,   // survives Reset
    D3DPOOL_SYSTEMMEM = 2, // survives Reset
};

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;

constexpr DWORD D3DLOCK_READONLY = 0x10;

enum D3DDEVTYPE : DWORD
{
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
};

// Behaviour flags are ORed together, but Direct3D wants exactly one of software, hardware and
// mixed vertex processing among them: hardware with multithreading is 0x44. A pure device also
// needs hardware processing.
constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

enum D3DMULTISAMPLE_TYPE : DWORD
{
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_3_SAMPLES = 3,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_5_SAMPLES = 5,
    D3DMULTISAMPLE_6_SAMPLES = 6,
    D3DMULTISAMPLE_7_SAMPLES = 7,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_16_SAMPLES = 16,
};

// There is no zero value, so zero-filled present parameters lack a valid swap effect. Direct3D
// allows multisampling with DISCARD alone, which leaves the back buffer's content undefined after
// Present.
enum D3DSWAPEFFECT : DWORD
{
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

constexpr UINT D3DPRESENT_RATE_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;

struct D3DDISPLAYMODE
{
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

// Passed to CreateDevice and Reset through a non-const pointer. In Direct3D,
// AutoDepthStencilFormat counts when EnableAutoDepthStencil is set, and FullScreen_RefreshRateInHz
// must be 0 for a windowed device.
struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size; // bytes
    D3DMULTISAMPLE_TYPE MultiSampleType;
    UINT Width;
    UINT Height;
};

struct D3DVERTEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size; // bytes
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size; // bytes
};

// ---------------------------------------------------------------- capabilities

constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor)
{
    // The high word 0xFFFE marks a vertex shader; vs.1.1 gives 0xFFFE0101. The major number sits
    // above the minor one, so versions can be compared with >=. A minor above 255 would spill into
    // the major.
    return 0xFFFE0000u | (major << 8) | minor;
}

constexpr DWORD D3DPMISCCAPS_TSSARGTEMP = 0x400;
// An operation's capability bit is 1 shifted left by its D3DTEXTUREOP value less one:
// D3DTOP_MULTIPLYADD is 25, and 1 << 24 is 0x01000000.
constexpr DWORD D3DTEXOPCAPS_MULTIPLYADD = 0x01000000;

// The capability fields the renderer reads.
struct D3DCAPS8
{
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD PrimitiveMiscCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD MaxActiveLights;
    DWORD MaxVertexBlendMatrices;
    // The highest usable index, not a count: 255 means 256 matrices, the size of
    // DeviceState::world. In Direct3D 0 means no indexed blending.
    DWORD MaxVertexBlendMatrixIndex;
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
};

// ---------------------------------------------------------------- render states

enum D3DRENDERSTATETYPE : DWORD
{
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_EDGEANTIALIAS = 40,
    D3DRS_ZBIAS = 47,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_COLORVERTEX = 141,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_SOFTWAREVERTEXPROCESSING = 153,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    // A mask of the channels written: red 1, green 2, blue 4, alpha 8. The value 7 writes colour
    // and leaves the target's alpha alone.
    D3DRS_COLORWRITEENABLE = 168,
};
// Sizes DeviceState::renderStates, which RenderState() indexes with the raw number and no range
// check. The highest state listed is 168, so the enumerators fit.
constexpr DWORD D3D8_RENDERSTATE_COUNT = 256; // states are numbered below this

enum D3DZBUFFERTYPE : DWORD
{
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1
};
enum D3DFILLMODE : DWORD
{
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3
};
enum D3DSHADEMODE : DWORD
{
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
    D3DSHADE_PHONG = 3
};
enum D3DCULL : DWORD
{
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3
};

// Value less one is a mask of passing outcomes: less 1, equal 2, greater 4. LESSEQUAL is 4, and 3
// = 1 | 2; ALWAYS is 8, and 7 = 1 | 2 | 4. The incoming value is the left operand, the stored or
// reference value the right.
enum D3DCMPFUNC : DWORD
{
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// The result is source * source factor + destination * destination factor. SRCALPHA with
// INVSRCALPHA at alpha 0.25 keeps a quarter of the new colour and three quarters of the old.
enum D3DBLEND : DWORD
{
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
};

enum D3DMATERIALCOLORSOURCE : DWORD
{
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2
};

// N weights blend N + 1 matrices, the last weight being 1 minus the sum: weights 0.5 and 0.3 leave
// 0.2 for the third. 0WEIGHTS applies one matrix at full weight, which is useful with indexed
// blending, and its value 256 keeps it distinct from DISABLE.
enum D3DVERTEXBLENDFLAGS : DWORD
{
    D3DVBF_DISABLE = 0,
    D3DVBF_1WEIGHTS = 1,
    D3DVBF_2WEIGHTS = 2,
    D3DVBF_3WEIGHTS = 3,
    D3DVBF_0WEIGHTS = 256,
};

// ---------------------------------------------------------------- texture stages

constexpr DWORD D3D8_TEXTURE_STAGE_COUNT = 8;

enum D3DTEXTURESTAGESTATETYPE : DWORD
{
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19, // a float's bit pattern
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
};
// Exactly one past D3DTSS_RESULTARG (28), with no slack. StageState() indexes without a check, so
// a higher-numbered state added to the enum needs this raised too.
constexpr DWORD D3D8_TEXTURESTAGESTATE_COUNT = 29; // stage states are numbered below this

enum D3DTEXTUREOP : DWORD
{
    // As a stage's colour operation this ends the cascade: that stage and the ones after it do
    // nothing.
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_SUBTRACT = 10,
    // Three-argument operations, which read ARG0 as well: MULTIPLYADD gives arg0 + arg1 * arg2,
    // LERP gives arg0 * arg1 + (1 - arg0) * arg2.
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
};

// Texture-stage arguments: a source in the low bits, with optional modifiers.
constexpr DWORD D3DTA_SELECTMASK = 0x0F;
constexpr DWORD D3DTA_DIFFUSE = 0x00;
// The result of the previous stage; at stage 0, where there is none, it reads the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 0x01;
constexpr DWORD D3DTA_TEXTURE = 0x02;
constexpr DWORD D3DTA_TFACTOR = 0x03;
constexpr DWORD D3DTA_SPECULAR = 0x04;
constexpr DWORD D3DTA_TEMP = 0x05;
// Modifiers are ORed onto a source: TEXTURE | COMPLEMENT is 0x12 and reads 1 - texture. With
// ALPHAREPLICATE as well it is 0x32, one minus the texture's alpha in every channel; masking with
// D3DTA_SELECTMASK gives back 0x02, the texture.
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

enum D3DTEXTUREADDRESS : DWORD
{
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

enum D3DTEXTUREFILTERTYPE : DWORD
{
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_FLATCUBIC = 4,
    D3DTEXF_GAUSSIANCUBIC = 5,
};

// D3DTSS_TEXCOORDINDEX: coordinate set in the low word, generation in the high word.
constexpr DWORD D3DTSS_TCI_PASSTHRU = 0x00000;
// Combined with a set number by OR, so 0x10001 is the camera-space normal with set 1. Compare the
// high word alone when testing for a generation mode.
constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;

enum D3DTEXTURETRANSFORMFLAGS : DWORD
{
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
    // A flag ORed onto a count: COUNT3 | PROJECTED is 259 and divides the first two coordinates by
    // the third before sampling.
    D3DTTFF_PROJECTED = 256,
};

// ---------------------------------------------------------------- transforms, drawing

enum D3DTRANSFORMSTATETYPE : DWORD
{
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    // The eight numbers run without a gap, so D3DTS_TEXTURE0 + stage names the matrix of a stage
    // from 0 to 7.
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE1 = 17,
    D3DTS_TEXTURE2 = 18,
    D3DTS_TEXTURE3 = 19,
    D3DTS_TEXTURE4 = 20,
    D3DTS_TEXTURE5 = 21,
    D3DTS_TEXTURE6 = 22,
    D3DTS_TEXTURE7 = 23,
    D3DTS_WORLD = 256,
};
// World matrices for vertex blending: index 0 to 255.
constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLDMATRIX(DWORD index)
{
    // Index 0 is D3DTS_WORLD itself and index 3 gives 259. The index is not checked: 256 would
    // give 512, beyond the matrices DeviceState holds.
    return static_cast<D3DTRANSFORMSTATETYPE>(index + 256);
}
constexpr DWORD D3D8_WORLD_MATRIX_COUNT = 256;

// Draw calls take primitive counts, and the kind sets how many vertices n primitives need: 3n for
// a triangle list, n + 2 for a strip or fan, 2n for a line list, n + 1 for a line strip. Two
// triangles take 6 vertices as a list, 4 as a strip.
enum D3DPRIMITIVETYPE : DWORD
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
    D3DPT_FORCE_DWORD = 0x7FFFFFFF,
};

constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Flexible vertex format bits. Elements follow each other in this order:
// position (with blend values), normal, diffuse, specular, texture sets (2 floats each).
constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
// The position codes are values of one field, not separate flags: XYZB1 (0x006) contains the bits
// of both XYZ and XYZRHW. Mask with D3DFVF_POSITION_MASK and compare for equality; a plain bit
// test would mistake one for another.
constexpr DWORD D3DFVF_XYZ = 0x002;
// Four floats, already in screen space with 1/w last, so such vertices skip transformation and
// lighting.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_XYZB1 = 0x006;
constexpr DWORD D3DFVF_XYZB2 = 0x008;
constexpr DWORD D3DFVF_XYZB3 = 0x00A;
constexpr DWORD D3DFVF_XYZB4 = 0x00C;
constexpr DWORD D3DFVF_XYZB5 = 0x00E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
// Example: XYZ | NORMAL | DIFFUSE | TEX2 is 0x252; masked and shifted it gives 2 sets. The stride
// is then 12 + 12 + 4 + 2 * 8 = 44 bytes.
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_TEX3 = 0x300;
constexpr DWORD D3DFVF_TEX4 = 0x400;
// The indices take the place of the last float, so the size is unchanged: XYZB4 with this bit is
// still 12 + 16 = 28 bytes, holding three weights and four byte indices.
constexpr DWORD D3DFVF_LASTBETA_UBYTE4 = 0x1000; // the last blend value is four matrix indices

// ---------------------------------------------------------------- vertex shaders

// Declaration tokens: stream selection, register bindings, constants, end.
constexpr DWORD D3DVSDT_FLOAT1 = 0;
constexpr DWORD D3DVSDT_FLOAT2 = 1;
constexpr DWORD D3DVSDT_FLOAT3 = 2;
constexpr DWORD D3DVSDT_FLOAT4 = 3;
constexpr DWORD D3DVSDT_D3DCOLOR = 4;
// Four bytes reaching the shader as floats 0 to 255, unscaled, which suits matrix indices.
// D3DCOLOR is also four bytes but arrives as values from 0 to 1.
constexpr DWORD D3DVSDT_UBYTE4 = 5;

// Input registers of the fixed-function vertex components, for declarations.
constexpr DWORD D3DVSDE_POSITION = 0;
constexpr DWORD D3DVSDE_BLENDWEIGHT = 1;
constexpr DWORD D3DVSDE_BLENDINDICES = 2;
constexpr DWORD D3DVSDE_NORMAL = 3;
constexpr DWORD D3DVSDE_TEXCOORD0 = 7;

constexpr DWORD D3DVSD_STREAM(DWORD stream)
{
    // The top three bits hold the token's kind: 1 here, 2 for a register, 4 for constants.
    return (1u << 29) | stream;
}
constexpr DWORD D3DVSD_REG(DWORD reg, DWORD type)
{
    // D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3) is 0x40020003. The token carries no offset: an
    // element starts where the previous one in the stream ended, so the order of the tokens
    // describes the vertex layout.
    return (2u << 29) | (type << 16) | reg;
}
// Followed by count x 4 floats, loaded into constants address.. when the shader is set.
constexpr DWORD D3DVSD_CONST(DWORD address, DWORD count)
{
    // The count has four bits (25 to 28), so 15 registers is the most; 16 would run into the kind
    // bits. A reader must skip count * 4 DWORDs after this token, as raw float bits could
    // otherwise be taken for tokens.
    return (4u << 29) | (count << 25) | address;
}
constexpr DWORD D3DVSD_END()
{
    return 0xFFFFFFFFu;
}

constexpr DWORD D3D8_VERTEX_SHADER_CONSTANT_COUNT = 96; // vs.1.1

// ---------------------------------------------------------------- interfaces

struct IDirect3DDevice8;

// The destructor is protected and not virtual, so deleting through an interface pointer does not
// compile. The implementing class has to destroy itself when its count runs out.
struct IUnknown
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0; // returns the references left

protected:
    ~IUnknown() = default; // objects go through Release
};

struct IDirect3DResource8 : IUnknown
{
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    ~IDirect3DResource8() = default;
};

// Not derived from IDirect3DResource8, so a surface has no GetType and cannot be passed as a base
// texture; its kind is read from GetDesc.
struct IDirect3DSurface8 : IUnknown
{
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // rect null locks the whole surface.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;

protected:
    ~IDirect3DSurface8() = default;
};

struct IDirect3DBaseTexture8 : IDirect3DResource8
{
    virtual DWORD GetLevelCount() = 0;

protected:
    ~IDirect3DBaseTexture8() = default;
};

struct IDirect3DTexture8 : IDirect3DBaseTexture8
{
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // The surface keeps the texture alive until it is released.
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
    // Levels halve from the top one, down to 1: level 2 of a 64 x 32 texture is 16 x 8, and rect
    // is in that level's pixels.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;

protected:
    ~IDirect3DTexture8() = default;
};

struct IDirect3DVertexBuffer8 : IDirect3DResource8
{
    // size 0 locks from offset to the end.
    virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DVertexBuffer8() = default;
};

struct IDirect3DIndexBuffer8 : IDirect3DResource8
{
    // size 0 locks from offset to the end.
    virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DIndexBuffer8() = default;
};

struct IDirect3DDevice8 : IUnknown
{
    // D3D_OK, D3DERR_DEVICELOST (wait) or D3DERR_DEVICENOTRESET (call Reset).
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
    // Refused (D3DERR_INVALIDCALL) while any default-pool resource is referenced.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, HWND window, const RGNDATA* dirty) = 0;

    // In Direct3D, levels 0 asks for the full mipmap chain: 64 x 32 gives 7 levels, from 64 x 32
    // to 1 x 1.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample,
                                              IDirect3DSurface8** surface) = 0;

    // depthStencil null renders without a depth buffer. Resets the viewport to the whole target.
    virtual HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) = 0;
    // The caller owns the returned reference. Keeping one to a default-pool surface makes a later
    // Reset fail.
    virtual HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // In Direct3D, rectCount 0 with rects null clears the whole viewport, not the whole target.
    // Flags choose what is cleared; the values for the rest are ignored.
    virtual HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL8* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT8* light) = 0;
    // Separate from SetLight, which stores the light's values without switching it on.
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;

    // Between Begin and End the state calls are recorded into the block, not applied.
    virtual HRESULT BeginStateBlock() = 0;
    virtual HRESULT EndStateBlock(DWORD* token) = 0;
    virtual HRESULT ApplyStateBlock(DWORD token) = 0;
    virtual HRESULT DeleteStateBlock(DWORD token) = 0;

    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;

    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // minIndex and vertexCount bound the vertices the indices may name, before the base vertex is
    // added; startIndex counts indices, not bytes. A quad with indices 8 to 11 passes 8 and 4;
    // with base vertex 100 it reads vertices 108 to 111.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                         UINT startIndex, UINT primitiveCount) = 0;
    // Vertices come from the caller's memory instead of a buffer. In Direct3D this call leaves
    // stream 0 unbound, so set the stream source again before the next buffered draw.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride) = 0;

    // declaration: D3DVSD tokens ending with D3DVSD_END; function: assembled tokens (D3DXAssembleShader).
    virtual HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                       DWORD usage) = 0;
    // A shader handle from CreateVertexShader, or a flexible vertex format code.
    virtual HRESULT SetVertexShader(DWORD handle) = 0;
    virtual HRESULT GetVertexShader(DWORD* handle) = 0;
    virtual HRESULT DeleteVertexShader(DWORD handle) = 0;
    // count registers of 4 floats each from reg; reg + count must not pass 96.
    virtual HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) = 0;
    virtual HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) = 0;

    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
    // The base vertex is set here and not in the draw call, so drawing another mesh from a shared
    // vertex buffer needs a new SetIndices even when the index buffer stays the same.
    virtual HRESULT SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex) = 0;

protected:
    ~IDirect3DDevice8() = default;
};

struct IDirect3D8 : IUnknown
{
    virtual UINT GetAdapterModeCount(UINT adapter) = 0;
    // Valid mode numbers run from 0 to GetAdapterModeCount less one.
    virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                               BOOL windowed, D3DMULTISAMPLE_TYPE multiSample) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
    // focusWindow: the application's window token.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;

protected:
    ~IDirect3D8() = default;
};

// Plain pointers that do no reference counting: copying one takes no reference, so pair AddRef and
// Release by hand.
typedef IDirect3DDevice8* LPDIRECT3DDEVICE8;
typedef IDirect3DTexture8* LPDIRECT3DTEXTURE8;
typedef IDirect3DSurface8* LPDIRECT3DSURFACE8;

// Creates the Direct3D object of the selected back-end; null when sdkVersion is not D3D_SDK_VERSION.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
