#pragma once
// Whether this program was built with AddressSanitizer, for the tests whose
// expectations differ under it (a fault the sanitizer reports and exits on,
// allocations it refuses). gcc says so with __SANITIZE_ADDRESS__, clang
// through __has_feature.
//
//   #if ZEMTI_ADDRESS_SANITIZER
//     GTEST_SKIP() << "the sanitizer reports the fault itself";
//   #endif

#if defined(__SANITIZE_ADDRESS__)
#define ZEMTI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMTI_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZEMTI_ADDRESS_SANITIZER
#define ZEMTI_ADDRESS_SANITIZER 0
#endif
