/*
 * Resolves a handle to its module resource, then decodes the image from that resource and not from
 * the handle.
 */
#include "platform/testsupport/cursor_seam.h"

#include "platform/user/hooks.h"

namespace kv::test {

std::optional<CursorResource> CursorResourceOf(HANDLE handle) {
  kv::user::CursorSource s;
  if (!handle || !kv::user::CursorSourceOf(handle, &s) || s.stockId) return std::nullopt;
  return CursorResource{s.icon, s.instance, s.name};
}

std::optional<kv::user::IconBitmap> CursorImageOf(HANDLE handle) {
  const std::optional<CursorResource> r = CursorResourceOf(handle);
  kv::user::IconBitmap image;
  // The flag is inverted: true asks for a cursor, false for an icon.
  if (!r || !kv::user::LoadIconBitmap(r->instance, r->name, !r->icon, &image)) return std::nullopt;
  return image;
}

}  // namespace kv::test
