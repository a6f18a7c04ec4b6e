// How an exported GL function reaches Mesa's: logged when the call log is on, then
// called when Mesa has it (a missing function does nothing and answers 0).
#pragma once

#include "calllog.h"
#include "mesa.h"

namespace rc {

template <typename R, typename... P, typename... A>
R forwardGl(const char* name, R(GL_APIENTRY* real)(P...), A... args) {
  if (callLogOn())
    logCall(name, args...);
  if (!real)
    return R();
  return real(args...);
}

// glCall("glEnable", real)(cap): the generated forwarders' spelling of forwardGl.
template <typename F>
struct GlCall {
  const char* name;
  F real;
  template <typename... A>
  auto operator()(A... args) const {
    return forwardGl(name, real, args...);
  }
};

template <typename F>
GlCall<F> glCall(const char* name, F real) {
  return GlCall<F>{name, real};
}

}  // namespace rc
