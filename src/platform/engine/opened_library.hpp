#pragma once
// For the libraries opened on first use rather than linked (libcurl, SDL2,
// OpenAL): most runs never call them, and linked they cost the loader at
// every start.
#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace nl::opened_library {

// Points `fn` at `name` in `lib`; the first name not found is kept in `missing`.
template <class F>
bool find(void* lib, const char* name, F& fn, std::string& missing) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn && missing.empty()) missing = name;
  return fn != nullptr;
}

// What a call gives when its library could not be opened.
template <class R>
R nothing() {
  if constexpr (std::is_void_v<R>)
    return;
  else
    return R{};
}

}  // namespace nl::opened_library
