// The D3DX8 helpers the renderer uses: the vertex shader assembler, the
// render-to-surface helper, a matrix transpose and texture loading from files
// in memory (TGA by our own decoder, PNG and JPEG through libpng and libjpeg).
#pragma once

#include "d3d8/d3d8.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_BOX = 5;

constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

struct D3DXMATRIX : D3DMATRIX
{
};

// Source-information and palette records of the texture loader; not filled: pass null.
struct D3DXIMAGE_INFO;
struct PALETTEENTRY;

struct ID3DXBuffer : IUnknown
{
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0; // bytes

protected:
    ~ID3DXBuffer() = default;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// Draws a scene into a surface with a depth buffer of its own.
struct ID3DXRenderToSurface : IUnknown
{
    // Makes surface (and the helper's depth buffer) the device's target and begins
    // a scene; viewport null covers the whole surface.
    virtual HRESULT BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport) = 0;
    // Ends the scene and gives the device its previous targets and viewport back.
    virtual HRESULT EndScene() = 0;

protected:
    ~ID3DXRenderToSurface() = default;
};
typedef ID3DXRenderToSurface* LPD3DXRENDERTOSURFACE;

// Assembles vs.1.1 text into shader tokens for CreateVertexShader. constants must
// be null; errors, when given, receives the error text of a failed assembly.
HRESULT D3DXAssembleShader(LPCVOID source, UINT sourceLength, DWORD flags, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* errors);

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice8* device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat,
                                  LPD3DXRENDERTOSURFACE* renderToSurface);

// out may be in.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* in);

// Decodes a TGA, PNG or JPEG file held in memory into a new texture.
// width, height: D3DX_DEFAULT or 0 (the file's size); mipLevels: 0 or D3DX_DEFAULT for
// the whole chain; format: D3DFMT_UNKNOWN keeps the file's format; filter and
// mipFilter: D3DX_DEFAULT (box) or D3DX_FILTER_NONE / D3DX_FILTER_POINT; colorKey
// must be 0; sourceInfo and palette must be null. Bad data gives D3DXERR_INVALIDDATA
// and a log line.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, LPCVOID data, UINT dataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                            LPDIRECT3DTEXTURE8* texture);
