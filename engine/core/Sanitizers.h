#pragma once
// Whether this build runs under AddressSanitizer (GCC's and Clang's ways of telling), for the
// few places that behave otherwise there: a pool that would hide a use after free, a check of
// which libraries a process loads.

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace engine
