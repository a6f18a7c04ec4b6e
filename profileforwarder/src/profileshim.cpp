// profileshim: programs written for the common-lite profile load this library
// by name and get rastercore. Every export is a GNU indirect function whose
// resolver answers rastercore's function of the same name, so the loader binds
// callers straight to rastercore and no code of this library is on the call
// path. Besides the exports there is only DllMain.
//
// The resolvers run while the loader is still relocating the process, before
// any library (a sanitizer runtime included) has initialised, so they call
// nothing: they walk the loader's list of loaded objects and look the name up
// in rastercore's own symbol table.
#include <elf.h>
#include <link.h>
#include <stdint.h>
#include <wincore/dllentry.h>

#include "forwardednames.h"

#ifndef PROFILESHIM_TARGET_SONAME
#error "PROFILESHIM_TARGET_SONAME names the library the exports forward to"
#endif

#define PROFILESHIM_EARLY __attribute__((no_sanitize("address", "undefined")))

namespace {

typedef void (*ForwardedFunction)();

PROFILESHIM_EARLY bool SameName(const char* a, const char* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

PROFILESHIM_EARLY uint32_t GnuHash(const char* name) {
  uint32_t h = 5381;
  for (; *name; ++name)
    h = h * 33 + static_cast<unsigned char>(*name);
  return h;
}

// The dynamic section of an object, with its addresses made absolute (the
// loader may or may not have added the load address already).
struct DynamicTables {
  const char* strings = nullptr;
  const ElfW(Sym) * symbols = nullptr;
  const uint32_t* gnuHash = nullptr;
  const char* soname = nullptr;
};

PROFILESHIM_EARLY const void* Absolute(ElfW(Addr) address, ElfW(Addr) base) {
  return reinterpret_cast<const void*>(address < base ? address + base : address);
}

PROFILESHIM_EARLY DynamicTables ReadDynamic(const link_map* object) {
  DynamicTables tables;
  uintptr_t sonameOffset = 0;
  bool hasSoname = false;
  for (const ElfW(Dyn)* d = object->l_ld; d && d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_STRTAB)
      tables.strings = static_cast<const char*>(Absolute(d->d_un.d_ptr, object->l_addr));
    else if (d->d_tag == DT_SYMTAB)
      tables.symbols = static_cast<const ElfW(Sym)*>(Absolute(d->d_un.d_ptr, object->l_addr));
    else if (d->d_tag == DT_GNU_HASH)
      tables.gnuHash = static_cast<const uint32_t*>(Absolute(d->d_un.d_ptr, object->l_addr));
    else if (d->d_tag == DT_SONAME) {
      sonameOffset = d->d_un.d_val;
      hasSoname = true;
    }
  }
  if (hasSoname && tables.strings)
    tables.soname = tables.strings + sonameOffset;
  return tables;
}

// Lookup through the GNU hash table: buckets hold the first symbol of each
// chain; a chain value's low bit marks its last symbol.
PROFILESHIM_EARLY ForwardedFunction FindDefined(const link_map* object, const DynamicTables& t,
                                                const char* name) {
  const uint32_t bucketCount = t.gnuHash[0];
  const uint32_t firstSymbol = t.gnuHash[1];
  const uint32_t bloomWords = t.gnuHash[2];
  if (bucketCount == 0)
    return nullptr;
  const ElfW(Addr)* bloom = reinterpret_cast<const ElfW(Addr)*>(t.gnuHash + 4);
  const uint32_t* buckets = reinterpret_cast<const uint32_t*>(bloom + bloomWords);
  const uint32_t* chains = buckets + bucketCount;
  const uint32_t hash = GnuHash(name);
  uint32_t index = buckets[hash % bucketCount];
  if (index < firstSymbol)
    return nullptr;
  for (;; ++index) {
    const uint32_t chain = chains[index - firstSymbol];
    const ElfW(Sym)& symbol = t.symbols[index];
    if ((chain | 1) == (hash | 1) && symbol.st_shndx != SHN_UNDEF &&
        SameName(t.strings + symbol.st_name, name))
      return reinterpret_cast<ForwardedFunction>(object->l_addr + symbol.st_value);
    if (chain & 1)
      return nullptr;
  }
}

PROFILESHIM_EARLY ForwardedFunction ForwardTarget(const char* name) {
  for (const link_map* object = _r_debug.r_map; object; object = object->l_next) {
    DynamicTables tables = ReadDynamic(object);
    if (!tables.soname || !tables.symbols || !tables.gnuHash ||
        !SameName(tables.soname, PROFILESHIM_TARGET_SONAME))
      continue;
    return FindDefined(object, tables, name);
  }
  return nullptr;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    DisableThreadLibraryCalls(static_cast<HMODULE>(instance));
  return TRUE;
}

}  // namespace

WINCORE_DLL_ENTRY("profileshim", DllMain)

// The resolvers have C linkage so that the ifunc attribute can name them.
#define PROFILESHIM_RESOLVER(name)                                              \
  extern "C" PROFILESHIM_EARLY ForwardedFunction profileshim_resolve_##name() { \
    return ForwardTarget(#name);                                                \
  }
PROFILESHIM_FORWARDED_NAMES(PROFILESHIM_RESOLVER)

#define PROFILESHIM_EXPORT(name)                                                              \
  extern "C" __attribute__((visibility("default"), ifunc("profileshim_resolve_" #name))) void \
  name();
PROFILESHIM_FORWARDED_NAMES(PROFILESHIM_EXPORT)
