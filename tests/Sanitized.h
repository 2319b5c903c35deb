// KATALOG_SANITIZED where the tests run under a sanitizer of addresses or
// threads, whose shadow memory and allocator stand in for the system's.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KATALOG_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KATALOG_SANITIZED 1
#endif
