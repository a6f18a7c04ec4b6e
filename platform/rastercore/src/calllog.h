// The call log: off by default; tests switch it on and read what was asked of the
// platform. Each entry is a function name with its arguments, kept both as numbers and
// as text ("glEnable(0xB90)"; integers from 256 upwards in hexadecimal).
//
//   if (rc::callLogOn()) rc::logCall("glEnable", cap);
#pragma once

#include <stdint.h>

#include <type_traits>

namespace rc {

enum class LogArgKind { Integer, Float, Pointer };

struct LogArg {
  LogArgKind kind;
  intptr_t integer;
  double number;
};

bool callLogOn();
void appendLogEntry(const char* name, const LogArg* args, int count);

template <typename T>
LogArg toLogArg(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return LogArg{LogArgKind::Float, 0, static_cast<double>(value)};
  } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    return LogArg{LogArgKind::Pointer,
                  reinterpret_cast<intptr_t>(reinterpret_cast<const void*>(value)), 0.0};
  } else {
    return LogArg{LogArgKind::Integer, static_cast<intptr_t>(value), 0.0};
  }
}

template <typename... A>
void logCall(const char* name, A... args) {
  if constexpr (sizeof...(A) == 0) {
    appendLogEntry(name, nullptr, 0);
  } else {
    const LogArg list[] = {toLogArg(args)...};
    appendLogEntry(name, list, static_cast<int>(sizeof...(A)));
  }
}

}  // namespace rc
