#pragma once
// Direct3D 9 and D3DX 9 declarations used by the engine (see D3DTypes.h).

#include "Platform/Direct3D/D3DTypes.h"

struct IDirect3D9;

struct IDirect3DVertexShader9 : IUnknown { };
struct IDirect3DPixelShader9  : IUnknown { };

struct IDirect3DDevice9 : IUnknown
{
    virtual HRESULT CreateVertexShader  ( const DWORD *pFunction, IDirect3DVertexShader9 **ppShader ) = 0;
    virtual HRESULT CreatePixelShader   ( const DWORD *pFunction, IDirect3DPixelShader9 **ppShader ) = 0;
};

// D3DX 9 utilities
struct ID3DXBuffer : IUnknown
{
    virtual void   *GetBufferPointer    ( ) = 0;
    virtual DWORD   GetBufferSize       ( ) = 0;
};
struct ID3DXInclude;
struct ID3DXConstantTable;
struct D3DXMACRO { const char *Name; const char *Definition; };

using PFN_D3DXAssembleShader            = HRESULT (*)( const char *pSrcData, UINT iSrcDataLen, const D3DXMACRO *pDefines,
                                                       ID3DXInclude *pInclude, DWORD iFlags, ID3DXBuffer **ppShader,
                                                       ID3DXBuffer **ppErrorMsgs );
using PFN_D3DXCompileShader             = HRESULT (*)( const char *pSrcData, UINT iSrcDataLen, const D3DXMACRO *pDefines,
                                                       ID3DXInclude *pInclude, const char *pFunctionName, const char *pProfile,
                                                       DWORD iFlags, ID3DXBuffer **ppShader, ID3DXBuffer **ppErrorMsgs,
                                                       ID3DXConstantTable **ppConstantTable );
using PFN_D3DXGetVertexShaderProfile    = const char *(*)( IDirect3DDevice9 *pDevice );
using PFN_D3DXGetPixelShaderProfile     = const char *(*)( IDirect3DDevice9 *pDevice );
using PFN_D3DXCreateBuffer              = HRESULT (*)( DWORD iNumBytes, ID3DXBuffer **ppBuffer );
