// The hook registries of hooks.h.
#include "platform/user/hooks.h"

#include "platform/user/wm.h"

namespace kv::user {
namespace {

struct Hooks {
  ModalHook modal;
  std::function<void()> yield;
  NonClientExtension nonClient;
  DropFilesHook drop;
  std::function<void(HCURSOR)> cursorObserver;
  CreationHook creation;
  std::vector<std::pair<int, std::function<void(HWND)>>> destroyed;
  int nextObserver = 1;
  MenuHooks menus;
  int yieldDepth = 0;
};

// Made on first use and never deleted, so the registry can be used while other static objects are
// being constructed or destroyed.
Hooks& H() {
  static Hooks* h = new Hooks;
  return *h;
}

}  // namespace

void RunModalHooks(HWND hwnd) {
  if (H().modal) {
    ModalHook hook = H().modal;  // the hook may replace itself
    hook(hwnd);
  }
}

void SetModalHook(ModalHook hook) { H().modal = std::move(hook); }

void SetYieldHook(std::function<void()> hook) { H().yield = std::move(hook); }

void InvokeYieldHooks() {
  // A hook that yields itself does not run again inside.
  if (!H().yield || H().yieldDepth > 0) return;
  // The copy keeps the running function alive if it calls SetYieldHook.
  auto hook = H().yield;
  ++H().yieldDepth;
  hook();
  --H().yieldDepth;
}

void SetNonClientExtension(const NonClientExtension& ext) { H().nonClient = ext; }
const NonClientExtension& GetNonClientExtension() { return H().nonClient; }

void SetCreationHook(CreationHook hook) { H().creation = std::move(hook); }

void RunCreationHook(HWND hwnd, const CREATESTRUCT& cs) {
  if (H().creation) {
    // Copied as in RunModalHooks, so the hook may call SetCreationHook while it runs.
    CreationHook hook = H().creation;
    hook(hwnd, cs);
  }
}

int AddDestroyObserver(std::function<void(HWND)> observer) {
  // Ids count up from 1 and are not reused, so a stale id cannot remove a newer observer.
  int id = H().nextObserver++;
  H().destroyed.emplace_back(id, std::move(observer));
  return id;
}

void RemoveDestroyObserver(int id) {
  std::erase_if(H().destroyed, [&](const auto& o) { return o.first == id; });
}

void NotifyDestroyed(HWND hwnd) {
  // Observers may add or remove entries during the walk, which would invalidate iterators into the
  // live list. With the copy, one removed midway still gets this window and one added waits for
  // the next.
  auto observers = H().destroyed;
  for (auto& [id, fn] : observers) fn(hwnd);
}

void SetMenuHooks(const MenuHooks& hooks) { H().menus = hooks; }
const MenuHooks& GetMenuHooks() { return H().menus; }

void SetDropFilesHook(DropFilesHook hook) { H().drop = std::move(hook); }

void DeliverDrop(POINT pt, const std::vector<std::string>& paths) {
  // The window is looked up from the screen point at delivery; with no hook set the drop is
  // discarded.
  if (H().drop) H().drop(WindowFromPoint(pt), pt, paths);
}

void SetCursorObserver(std::function<void(HCURSOR)> observer) { H().cursorObserver = std::move(observer); }

void NotifyCursor(HCURSOR cur) {
  if (H().cursorObserver) H().cursorObserver(cur);
}

}  // namespace kv::user
