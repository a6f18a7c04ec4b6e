// The fake vector library's record of the vgi calls it received.
#pragma once

#include <stdint.h>

extern "C" {
typedef int (*FakeVgiCallCountFn)(void);
typedef const char* (*FakeVgiCallNameFn)(int index);
typedef uintptr_t (*FakeVgiCallArgFn)(int index, int arg);
typedef void (*FakeVgiResetFn)(void);
}
