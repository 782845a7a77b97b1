#pragma once
// The whole memory pages inside a byte range, for requests to the kernel
// that work on pages (giving them back, making them present).

#include <unistd.h>

#include <cstdint>

namespace km {

struct PageSpan {
  uintptr_t begin = 0;
  uintptr_t end = 0;  // begin == end: no whole page inside the range
  uintptr_t page = 0;
};

inline PageSpan wholePages(const void* data, int64_t size) {
  PageSpan span;
  span.page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(data);
  span.begin = (first + span.page - 1) / span.page * span.page;
  span.end = (first + static_cast<uintptr_t>(size)) / span.page * span.page;
  if (span.end < span.begin) span.end = span.begin;
  return span;
}

}  // namespace km
