/*
 * Shows the screen surface in a single SDL window and feeds that window's mouse, keyboard, text
 * and file-drop events to the window manager. StartPresenter opens the window, and PumpPresenter,
 * called repeatedly, presents the surface, handles waiting events and presents again. Present
 * copies a frame only when the surface has changed, the window needs repainting or the caller
 * forces it. The cursor calls do nothing until a window exists. All of this works on one shared
 * state without a lock, and SDL expects its video and event calls on the thread that started
 * video.
 */
#include "platform/screen/presenter/presenter.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/screen/screen.h"
#include "platform/user/hooks.h"
#include "platform/user/user.h"
#include "platform/user/wm.h"

namespace kv::screen {
namespace {

constexpr int kFrameMs = 15;  // at most one frame this often, unless the window was exposed

struct Presenter {
  bool sdlUp = false;  // SDL's video subsystem stays up once started (see StopPresenter)
  SDL_Window* window = nullptr;
  std::vector<uint32_t> scratch;
  // All ones stands for nothing shown yet, so that the first comparison in Present finds a
  // difference.
  uint64_t shownChanges = ~0ull;
  uint64_t shownGeneration = ~0ull;
  bool exposed = true;
  uint32_t lastFrame = 0;
  SDL_Cursor* cursor = nullptr;
  int cursorId = -1;       // the stock id shown, 0 for an image cursor, -1 before any
  unsigned cursorKey = 0;  // the image cursor's key
  bool cursorShown = false;
  bool dropping = false;
  std::vector<std::string> drops;
};

// Allocated once and never deleted, so no destructor touches SDL objects while the process exits.
Presenter& P() {
  static Presenter* p = new Presenter;
  return *p;
}

// Maps by the key's symbol, not its place on the keyboard, and returns 0 for a key without a code,
// which Handle then drops. The ranges rely on SDL numbering those keys consecutively; keypad 0
// follows keypad 9 there, so it has a case of its own.
int VkFromKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_KP_0:
      return VK_NUMPAD0;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_PAUSE:
      return VK_PAUSE;
    case SDLK_CAPSLOCK:
      return VK_CAPITAL;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDLK_KP_PLUS:
      return VK_ADD;
    case SDLK_KP_MINUS:
      return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
      return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
      return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
      return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
      return VK_SCROLL;
    case SDLK_SEMICOLON:
      return 0xBA;
    case SDLK_EQUALS:
      return 0xBB;
    case SDLK_COMMA:
      return 0xBC;
    case SDLK_MINUS:
      return 0xBD;
    case SDLK_PERIOD:
      return 0xBE;
    case SDLK_SLASH:
      return 0xBF;
    case SDLK_BACKQUOTE:
      return 0xC0;
    case SDLK_LEFTBRACKET:
      return 0xDB;
    case SDLK_BACKSLASH:
      return 0xDC;
    case SDLK_RIGHTBRACKET:
      return 0xDD;
    case SDLK_QUOTE:
      return 0xDE;
    default:
      return 0;
  }
}

// VkFromKey gives both Ctrl keys, both Alt keys and both Enter keys the same code, so this flag is
// what marks the right-hand or keypad one.
bool ExtendedKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
      return true;
    default:
      return false;
  }
}

// Characters of typed text that no key gives on its own (outside printable ASCII), in the ANSI
// code page, as WM_CHAR; the ASCII ones come from TranslateMessage.
void DeliverText(const char* utf8) {
  const unsigned char* s = (const unsigned char*)utf8;
  while (*s) {
    unsigned cp = *s;
    // The lead byte tells how many bytes follow, and the mask strips its length bits. For C3 A9,
    // extra is 1 and the mask 0x1F, leaving 3; adding the next byte gives (3 << 6) | 0x29 = 0xE9,
    // which is delivered. E2 82 AC gives 0x20AC, which is above 0xFF and skipped.
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra) cp &= 0x3F >> extra;
    ++s;
    // Stops at any byte that is not a continuation, the closing zero included, so a cut-off
    // sequence cannot run past the end of the text.
    for (int i = 0; i < extra && (*s & 0xC0) == 0x80; ++i, ++s) cp = (cp << 6) | (*s & 0x3F);
    if (cp < 0x80 || cp > 0xFF) continue;
    kv::user::InputEvent ev;
    ev.kind = kv::user::InputKind::Char;
    ev.ch = cp;
    kv::user::DeliverInput(ev);
  }
}

void Mouse(kv::user::InputKind kind, int x, int y, int button) {
  kv::user::InputEvent ev;
  ev.kind = kind;
  ev.pt = POINT{x, y};
  ev.button = button;
  kv::user::DeliverInput(ev);
}

// Sends all collected paths as one event, placed where the mouse is now. The list is cleared
// before delivery because a moved-from vector has no guaranteed content, and the next drop must
// start empty.
void FlushDrops() {
  Presenter& p = P();
  if (p.drops.empty()) return;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  kv::user::InputEvent ev;
  ev.kind = kv::user::InputKind::DropFiles;
  ev.pt = POINT{x, y};
  ev.paths = std::move(p.drops);
  p.drops.clear();
  kv::user::DeliverInput(ev);
}

void Handle(const SDL_Event& e) {
  Presenter& p = P();
  switch (e.type) {
    case SDL_MOUSEMOTION:
      Mouse(kv::user::InputKind::MouseMove, e.motion.x, e.motion.y, 0);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The window manager's button numbers are 0 left, 1 right and 2 middle; other buttons are
      // ignored.
      int b = e.button.button == SDL_BUTTON_LEFT     ? 0
              : e.button.button == SDL_BUTTON_RIGHT  ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      if (b < 0) break;
      Mouse(e.type == SDL_MOUSEBUTTONDOWN ? kv::user::InputKind::MouseDown : kv::user::InputKind::MouseUp, e.button.x,
            e.button.y, b);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = VkFromKey(e.key.keysym.sym);
      if (!vk) break;
      kv::user::InputEvent ev;
      ev.kind = e.type == SDL_KEYDOWN ? kv::user::InputKind::KeyDown : kv::user::InputKind::KeyUp;
      ev.vk = vk;
      ev.scan = (int)e.key.keysym.scancode & 0xFF;
      ev.extended = ExtendedKey(e.key.keysym.sym);
      kv::user::DeliverInput(ev);
      break;
    }
    case SDL_TEXTINPUT:
      DeliverText(e.text.text);
      break;
    case SDL_DROPBEGIN:
      p.dropping = true;
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        // SDL passes ownership of the path to the receiver, so it is copied and then freed with
        // SDL_free.
        p.drops.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
      }
      // Between DROPBEGIN and DROPCOMPLETE the files are gathered; a file arriving outside such a
      // pair is delivered by itself.
      if (!p.dropping) FlushDrops();
      break;
    case SDL_DROPCOMPLETE:
      p.dropping = false;
      FlushDrops();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        int w = std::max(1, (int)e.window.data1), h = std::max(1, (int)e.window.data2);
        // The application hears of a change only when the size really differs from the screen's,
        // but the window is repainted either way, since a resize invalidates SDL's window surface.
        if (w != Width() || h != Height()) {
          SetSize(w, h);
          kv::user::ScreenChanged();
        }
        p.exposed = true;
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        p.exposed = true;
      }
      break;
    // WM_CLOSE is posted, not sent, so no window can vanish from the list during the walk, and
    // each application can still ask or refuse. Owned windows, such as dialogs, are left to their
    // owners.
    case SDL_QUIT: {
      // Closing the real window closes the application's main windows.
      for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h) && !GetWindow(h, GW_OWNER)) PostMessage(h, WM_CLOSE, 0, 0);
      break;
    }
    default:
      break;
  }
}

// Converts the whole surface into packed 32-bit pixels, lets SDL turn those into the window's own
// format, then records what was shown. An early return leaves the record and the exposed flag as
// they were, so the work stays pending for a later call.
void Present(bool force) {
  Presenter& p = P();
  std::shared_ptr<Surface> s = GetSurface();
  if (!s || !p.window) return;
  uint32_t now = SDL_GetTicks();
  bool changed = s->ChangeCount() != p.shownChanges || Generation() != p.shownGeneration;
  if (!changed && !p.exposed && !force) return;
  // With the last frame at 1000 ms, a change seen at 1010 waits and one seen at 1015 is drawn. The
  // unsigned difference stays right when the tick counter wraps.
  if (!force && !p.exposed && now - p.lastFrame < (uint32_t)kFrameMs) return;
  SDL_Surface* ws = SDL_GetWindowSurface(p.window);
  if (!ws) return;
  // The window and the surface can differ in size for a while, so only the part they share is
  // copied.
  int w = std::min(ws->w, s->Width()), h = std::min(ws->h, s->Height());
  p.scratch.resize((size_t)s->Width() * s->Height());
  for (int y = 0; y < s->Height(); ++y) {
    uint32_t* out = p.scratch.data() + (size_t)y * s->Width();
    if (s->Format() == PixelFormat::Rgb32) {
      memcpy(out, s->Row(y), (size_t)s->Width() * 4);
    } else {
      for (int x = 0; x < s->Width(); ++x) out[x] = s->ToRgb(s->Get(x, y));
    }
  }
  // The full frame has just been converted, so nothing that TakeDirty returns is needed here.
  s->TakeDirty();
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, p.scratch.data(), s->Width() * 4, ws->format->format, ws->pixels,
                    ws->pitch);
  SDL_UpdateWindowSurface(p.window);
  p.shownChanges = s->ChangeCount();
  p.shownGeneration = Generation();
  p.exposed = false;
  p.lastFrame = now;
}

}  // namespace

// Calling it again while the window exists changes nothing and succeeds. If only the window fails,
// SDL stays started and a later call goes straight to creating the window.
bool StartPresenter(const PresenterOptions& options) {
  Presenter& p = P();
  if (p.window) return true;
  if (!p.sdlUp) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    p.sdlUp = true;
  }
  // A negative coordinate leaves the placement to the system.
  int x = options.x < 0 ? (int)SDL_WINDOWPOS_UNDEFINED : options.x;
  int y = options.y < 0 ? (int)SDL_WINDOWPOS_UNDEFINED : options.y;
  Uint32 flags = SDL_WINDOW_SHOWN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
  p.window = SDL_CreateWindow(options.title ? options.title : "kv", x, y, Width(), Height(), flags);
  if (!p.window) return false;
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  // SDL sends SDL_TEXTINPUT, the source of DeliverText's characters, only while text input is on.
  SDL_StartTextInput();
  // If Present finds no surface yet, this flag stays set and a later pump draws the first frame.
  p.exposed = true;
  Present(true);
  return true;
}

void StopPresenter() {
  Presenter& p = P();
  if (!p.window) return;
  if (p.cursor) SDL_FreeCursor(p.cursor);
  p.cursor = nullptr;
  // Forgetting the id matters: with the old one kept, the next window's first request for the same
  // cursor would return early and set nothing.
  p.cursorId = -1;
  p.cursorKey = 0;
  SDL_DestroyWindow(p.window);
  p.window = nullptr;
  // SDL's video subsystem stays up for the process: shutting it down unloads the display
  // libraries it opened, and a later StartPresenter would load them all again.
}

bool PresenterRunning() { return P().window != nullptr; }

void PumpPresenter(int waitMs) {
  Presenter& p = P();
  if (!p.window) {
    // Without a window the wait still takes real time, so a polling caller does not spin; under a
    // virtual clock it returns at once.
    if (waitMs > 0 && !kv::ClockIsVirtual()) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return;
  }
  // Shows what was drawn since the last pump before the thread may block for events; the call at
  // the end shows what those events caused.
  Present(false);
  SDL_Event e;
  // Only the first event is waited for, at most waitMs; the rest of the queue is then emptied
  // without waiting. Zero or less just polls.
  if (waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) : SDL_PollEvent(&e)) {
    Handle(e);
    while (SDL_PollEvent(&e)) Handle(e);
  }
  Present(false);
}

namespace {

// Takes ownership of c. The new cursor is set before the old one is freed, so SDL is not left with
// a freed cursor in use.
void UseCursor(SDL_Cursor* c, int id, unsigned key) {
  Presenter& p = P();
  SDL_SetCursor(c);
  if (p.cursor) SDL_FreeCursor(p.cursor);
  p.cursor = c;
  p.cursorId = id;
  p.cursorKey = key;
}

}  // namespace

void SetPresenterImageCursor(unsigned key, const uint32_t* argb, int width, int height, POINT hot, bool shown) {
  Presenter& p = P();
  if (!p.window) return;
  p.cursorShown = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  // The key alone identifies the image: changed pixels under the same key are not picked up, so
  // they need a new key. Visibility has already been updated above.
  if (p.cursorId == 0 && p.cursorKey == key) return;
  SDL_Surface* image = nullptr;
  if (argb && width > 0 && height > 0)
    image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                               SDL_PIXELFORMAT_ARGB8888);
  SDL_Cursor* c = image ? SDL_CreateColorCursor(image, hot.x, hot.y) : nullptr;
  // The surface only borrows the caller's pixels, so freeing it leaves the array untouched.
  if (image) SDL_FreeSurface(image);
  // With no usable image a stock cursor is shown instead. That changes cursorId, so the next call
  // with this key tries the image again.
  if (!c) {
    SetPresenterCursor(32512, shown);
    return;
  }
  UseCursor(c, 0, key);
}

PresenterCursorState PresenterCursor() {
  const Presenter& p = P();
  PresenterCursorState state;
  // At most one of the two is filled in: a positive id is a stock cursor, 0 an image, and -1
  // leaves both at their defaults.
  if (p.cursorId > 0) state.stockId = p.cursorId;
  if (p.cursorId == 0) state.imageKey = p.cursorKey;
  state.shown = p.window && p.cursorShown;
  return state;
}

void SetPresenterCursor(int id, bool shown) {
  Presenter& p = P();
  if (!p.window) return;
  p.cursorShown = shown && id;
  SDL_ShowCursor(shown && id ? SDL_ENABLE : SDL_DISABLE);
  // Id 0 only hides the pointer. The current cursor object is kept, so asking for the same id
  // later just shows it again.
  if (id == p.cursorId || !id) return;
  // Ids without a case below, 32512 among them, get the arrow. The requested id is still recorded,
  // so repeating it creates nothing new.
  SDL_SystemCursor sc = SDL_SYSTEM_CURSOR_ARROW;
  switch (id) {
    case 32513:
      sc = SDL_SYSTEM_CURSOR_IBEAM;
      break;
    case 32514:
      sc = SDL_SYSTEM_CURSOR_WAIT;
      break;
    case 32515:
      sc = SDL_SYSTEM_CURSOR_CROSSHAIR;
      break;
    case 32640:
      sc = SDL_SYSTEM_CURSOR_SIZEALL;
      break;
    case 32642:
      sc = SDL_SYSTEM_CURSOR_SIZENWSE;
      break;
    case 32643:
      sc = SDL_SYSTEM_CURSOR_SIZENESW;
      break;
    case 32644:
      sc = SDL_SYSTEM_CURSOR_SIZEWE;
      break;
    case 32645:
      sc = SDL_SYSTEM_CURSOR_SIZENS;
      break;
    default:
      break;
  }
  SDL_Cursor* c = SDL_CreateSystemCursor(sc);
  // On failure the previous cursor and its id stay, so the next request tries again.
  if (!c) return;
  UseCursor(c, id, 0);
}

void WarpPresenterMouse(POINT pt) {
  if (P().window) SDL_WarpMouseInWindow(P().window, pt.x, pt.y);
}

}  // namespace kv::screen
