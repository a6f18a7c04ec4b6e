// The Windows CE core names the handheld's libraries are written against,
// provided on Linux by the wincore library.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "wincore/export.h"

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef int32_t HRESULT;
typedef size_t SIZE_T;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef wchar_t WCHAR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HLOCAL;
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define WINAPI

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// Loader notifications.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Local heap.
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// File mappings.
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#ifdef __cplusplus
extern "C" {
#endif

WINCORE_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
WINCORE_API HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);
WINCORE_API SIZE_T LocalSize(HLOCAL mem);
WINCORE_API HLOCAL LocalFree(HLOCAL mem);

WINCORE_API void OutputDebugStringA(LPCSTR text);
WINCORE_API void OutputDebugStringW(LPCWSTR text);

WINCORE_API HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                      DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name);
WINCORE_API LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh,
                                 DWORD fileOffsetLow, SIZE_T bytesToMap);
WINCORE_API BOOL UnmapViewOfFile(LPCVOID baseAddress);
WINCORE_API BOOL CloseHandle(HANDLE object);

WINCORE_API int GetSystemMetrics(int index);
WINCORE_API BOOL DisableThreadLibraryCalls(HMODULE module);
WINCORE_API void DebugBreak(void);

#ifdef __cplusplus
}
#endif
