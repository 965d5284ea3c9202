// The X11 backend for embedded editors (see x11_embedding.h): a router that
// the window system sees as its one backend, and the embeddings it routes
// to, each with its own X connection, native child window and pixel buffer.
//
// Contents: the X side of an embedding, pixels, the router (windows,
// presenting, events, input, waiting), embeddings.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/x11/x11_embedding.h"
#include "platform/x11/x11_keys.h"

namespace platform::x11 {

namespace {

// Each embedding's region of the window system's screen: far enough apart
// that no window of one UI reaches into the next one's, and near enough that
// screen points still fit the 16 bits a message gives them (the wheel's).
constexpr int kRegionSpan = 2048;
constexpr int kRegionsPerRow = 16;

// Xlib reports protocol errors through one handler per process. Around the
// few requests that may fail for reasons outside our control (shared memory
// the server cannot reach, a parent the host destroyed first) the handler is
// swapped for one that counts, and the host's own is put back at once.
thread_local int t_trappedErrors = 0;
int countError(Display*, XErrorEvent*) {
    ++t_trappedErrors;
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        t_trappedErrors = 0;
        previous_ = XSetErrorHandler(&countError);
    }
    // Waits for the server's answer to everything sent; true when nothing failed.
    bool passed() {
        XSync(display_, False);
        return t_trappedErrors == 0;
    }
    ~ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }

private:
    Display* display_;
    XErrorHandler previous_ = nullptr;
};

unsigned heldFrom(unsigned state) {
    unsigned held = 0;
    if (state & Button1Mask) held |= kHeldLeftButton;
    if (state & Button2Mask) held |= kHeldMiddleButton;
    if (state & Button3Mask) held |= kHeldRightButton;
    if (state & ShiftMask) held |= kHeldShift;
    if (state & ControlMask) held |= kHeldControl;
    if (state & Mod1Mask) held |= kHeldAlt;
    return held;
}

unsigned buttonBit(unsigned button) {
    switch (button) {
        case Button1: return kHeldLeftButton;
        case Button2: return kHeldMiddleButton;
        case Button3: return kHeldRightButton;
        default: return 0;
    }
}

int lowestBit(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

// ---- the X side of an embedding -----------------------------------------------------------------

struct Embedding::Native {
    Display* display = nullptr;
    ::Window parent = 0;
    ::Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool shmOffered = false;  // the server has the extension
    bool shmWorks = true;     // and it could attach our segment

    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmImage = false;
    std::vector<char> plainBytes;  // the image's data without shared memory

    WindowHandle topLevel = nullptr;
    bool mapped = false;
    int width = 0, height = 0;  // of the native window
    std::vector<Pixel> lastShown;
    int shownWidth = 0;
    bool exposed = true;

    // Motions of a burst: only the last one is posted.
    bool movePending = false;
    Point lastMove;
    unsigned lastMoveHeld = 0;

    ~Native() {
        freeImage();
        destroyWindow();
        if (gc) XFreeGC(display, gc);
        if (colormap) XFreeColormap(display, colormap);
        if (display) XCloseDisplay(display);
    }

    void destroyWindow() {
        if (!window) return;
        ErrorTrap trap(display);  // the host may have destroyed its parent, and ours with it
        XDestroyWindow(display, window);
        trap.passed();
        window = 0;
        mapped = false;
    }

    void freeImage() {
        if (!image) return;
        if (shmImage) {
            XShmDetach(display, &shm);
            XSync(display, False);
            shmdt(shm.shmaddr);
        }
        image->data = nullptr;  // not Xlib's to free
        XDestroyImage(image);
        image = nullptr;
        shmImage = false;
        plainBytes.clear();
        plainBytes.shrink_to_fit();
    }

    // An image of the window's size, in shared memory when the server can
    // attach it; the segment is marked for removal at once, so it goes with
    // the last detach even when the process dies.
    bool makeImage(int w, int h) {
        freeImage();
        if (shmOffered && shmWorks) {
            image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &shm,
                                    unsigned(w), unsigned(h));
            if (image) {
                shm.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * std::size_t(h),
                                   IPC_CREAT | 0600);
                void* address = shm.shmid >= 0 ? shmat(shm.shmid, nullptr, 0) : (void*)-1;
                bool attached = false;
                if (address != (void*)-1) {
                    shm.shmaddr = image->data = static_cast<char*>(address);
                    shm.readOnly = False;
                    ErrorTrap trap(display);
                    XShmAttach(display, &shm);
                    attached = trap.passed();
                }
                if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);
                if (attached) {
                    shmImage = true;
                    return true;
                }
                if (address != (void*)-1) shmdt(address);
                image->data = nullptr;
                XDestroyImage(image);
                image = nullptr;
                shmWorks = false;  // a remote server: plain requests from now on
            }
        }
        image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(w),
                             unsigned(h), 32, 0);
        if (!image) return false;
        plainBytes.assign(std::size_t(image->bytes_per_line) * std::size_t(h), 0);
        image->data = plainBytes.data();
        return true;
    }
};

namespace {

// Rows first..last-1 of the surface into the image, in the visual's format.
void convertRows(const Surface& pixels, XImage* image, int width, int first, int last) {
    const bool direct =
        image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
        image->blue_mask == 0xFF &&
        image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    if (direct) {
        // A visual with alpha (depth 32) gets it opaque; the others ignore the byte.
        const Pixel alpha = image->depth == 32 ? 0xFF000000u : 0u;
        for (int y = first; y < last; ++y) {
            auto* target = reinterpret_cast<Pixel*>(
                image->data + std::size_t(y) * std::size_t(image->bytes_per_line));
            const Pixel* source = pixels.row(y);
            if (!alpha) {
                std::memcpy(target, source, std::size_t(width) * sizeof(Pixel));
            } else {
                for (int x = 0; x < width; ++x) target[x] = source[x] | alpha;
            }
        }
        return;
    }
    const int rs = lowestBit(image->red_mask), gs = lowestBit(image->green_mask),
              bs = lowestBit(image->blue_mask);
    const unsigned long rm = image->red_mask >> rs, gm = image->green_mask >> gs,
                        bm = image->blue_mask >> bs;
    auto scale = [](unsigned value, unsigned long max) {
        return (static_cast<unsigned long>(value) * max + 127) / 255;
    };
    for (int y = first; y < last; ++y) {
        const Pixel* row = pixels.row(y);
        for (int x = 0; x < width; ++x) {
            const Pixel p = row[x];
            XPutPixel(image, x, y,
                      scale((p >> 16) & 0xFF, rm) << rs | scale((p >> 8) & 0xFF, gm) << gs |
                          scale(p & 0xFF, bm) << bs);
        }
    }
}

}  // namespace

// ---- the router ---------------------------------------------------------------------------------

class X11Backend final : public Backend {
public:
    X11Backend() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~X11Backend() override {
        if (wakeFd_ >= 0) close(wakeFd_);
    }

    const char* name() const override { return "x11"; }

    // The X screen of the first UI; the regions beyond it exist only for routing.
    int screenWidth() const override {
        return embeddings_.empty()
                   ? 1024
                   : DisplayWidth(embeddings_.front()->native_->display,
                                  DefaultScreen(embeddings_.front()->native_->display));
    }
    int screenHeight() const override {
        return embeddings_.empty()
                   ? 768
                   : DisplayHeight(embeddings_.front()->native_->display,
                                   DefaultScreen(embeddings_.front()->native_->display));
    }

    // ---- embeddings -----------------------------------------------------------------------------

    int freeSlot() const {
        for (int slot = 0;; ++slot) {
            const bool taken = std::any_of(embeddings_.begin(), embeddings_.end(),
                                           [slot](const Embedding* e) { return e->slot_ == slot; });
            if (!taken) return slot;
        }
    }
    void add(Embedding* e) { embeddings_.push_back(e); }
    void remove(Embedding* e) {
        embeddings_.erase(std::remove(embeddings_.begin(), embeddings_.end(), e),
                          embeddings_.end());
        if (pointerOwner_ == e) pointerOwner_ = nullptr;
    }
    bool empty() const { return embeddings_.empty(); }

    Embedding* find(WindowHandle w) const {
        for (Embedding* e : embeddings_)
            if (e->native_->topLevel == w) return e;
        return nullptr;
    }

    // ---- windows --------------------------------------------------------------------------------

    void windowCreated(WindowHandle) override {}

    void windowDestroyed(WindowHandle w) override {
        Embedding* e = find(w);
        if (!e) return;
        Embedding::Native& n = *e->native_;
        n.freeImage();
        n.destroyWindow();
        XFlush(n.display);
        n.topLevel = nullptr;
        n.lastShown.clear();
    }

    void windowChanged(WindowHandle w) override {
        Embedding* e = find(w);
        if (!e) return;
        Embedding::Native& n = *e->native_;
        const Rect content = windowContentRect(w);
        const bool wanted = isWindowVisible(w) && content.width() > 0 && content.height() > 0;
        if (!wanted) {
            if (n.window && n.mapped) XUnmapWindow(n.display, n.window);
            n.mapped = false;
            XFlush(n.display);
            return;
        }
        if (!n.window) {
            XSetWindowAttributes attributes{};
            attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                    PointerMotionMask | KeyPressMask | KeyReleaseMask |
                                    EnterWindowMask | StructureNotifyMask;
            attributes.background_pixmap = None;  // our pixels, not a cleared flash
            n.window = XCreateWindow(n.display, n.parent, 0, 0, unsigned(content.width()),
                                     unsigned(content.height()), 0, n.depth, InputOutput, n.visual,
                                     CWEventMask | CWBackPixmap, &attributes);
            n.width = content.width();
            n.height = content.height();
            if (!n.gc) n.gc = XCreateGC(n.display, n.window, 0, nullptr);
        }
        if (n.width != content.width() || n.height != content.height()) {
            XResizeWindow(n.display, n.window, unsigned(content.width()),
                          unsigned(content.height()));
            n.width = content.width();
            n.height = content.height();
        }
        if (!n.mapped) {
            XMapWindow(n.display, n.window);
            n.mapped = true;
            n.exposed = true;
        }
        // Round trip: the host, on a connection of its own, may use the
        // window as soon as we return it.
        XSync(n.display, False);
    }

    // ---- presenting -----------------------------------------------------------------------------

    // Only the band of rows that changed since the last present goes to the
    // server; most idle passes change nothing and send nothing.
    void present(WindowHandle w, const Surface& pixels) override {
        Embedding* e = find(w);
        if (!e) return;
        Embedding::Native& n = *e->native_;
        if (!n.window || !n.mapped) return;
        const int width = pixels.width(), height = pixels.height();
        if (width <= 0 || height <= 0) return;
        const std::size_t count = std::size_t(width) * std::size_t(height);
        int first = 0, last = height;
        if (!n.exposed && n.shownWidth == width && n.lastShown.size() == count) {
            auto rowDiffers = [&](int y) {
                const Pixel* now = pixels.row(y);
                return !std::equal(now, now + width, n.lastShown.data() + std::size_t(y) * width);
            };
            while (first < height && !rowDiffers(first)) ++first;
            if (first == height) return;
            while (last > first && !rowDiffers(last - 1)) --last;
        }
        if (!n.image || n.image->width != width || n.image->height != height) {
            if (!n.makeImage(width, height)) return;
            first = 0;
            last = height;
        }
        n.lastShown.assign(pixels.data(), pixels.data() + count);
        n.shownWidth = width;
        n.exposed = false;
        convertRows(pixels, n.image, width, first, last);
        if (n.shmImage) {
            XShmPutImage(n.display, n.window, n.gc, n.image, 0, first, 0, first, unsigned(width),
                         unsigned(last - first), False);
            XSync(n.display, False);  // the server has read the segment before we write it again
        } else {
            XPutImage(n.display, n.window, n.gc, n.image, 0, first, 0, first, unsigned(width),
                      unsigned(last - first));
            XFlush(n.display);
        }
    }

    // ---- events ---------------------------------------------------------------------------------

    void pump() override {
        inputFresh_ = false;
        const std::vector<Embedding*> all = embeddings_;
        for (Embedding* e : all) {
            Embedding::Native& n = *e->native_;
            while (XPending(n.display) > 0) {
                XEvent event;
                XNextEvent(n.display, &event);
                handle(e, event);
            }
            flushMove(n);
        }
    }

    void waitForEvents(int timeoutMs) override {
        std::vector<pollfd> fds;
        for (Embedding* e : embeddings_) {
            XFlush(e->native_->display);
            if (XPending(e->native_->display) > 0) return;
            fds.push_back({ConnectionNumber(e->native_->display), POLLIN, 0});
        }
        if (wakeFd_ >= 0) fds.push_back({wakeFd_, POLLIN, 0});
        if (fds.empty()) return;
        poll(fds.data(), fds.size(), timeoutMs);
        std::uint64_t count = 0;
        if (wakeFd_ >= 0 && read(wakeFd_, &count, sizeof count) < 0) count = 0;
    }

    void wake() override {
        const std::uint64_t one = 1;
        if (wakeFd_ >= 0 && write(wakeFd_, &one, sizeof one) < 0) return;
    }

    // The pointer as the server has it now, relative to the UI it was last
    // seen in (while a button is held the server keeps the pointer grabbed
    // for that window, so the coordinates stay right outside it too).
    InputState input(bool advance) override {
        if (!advance && inputFresh_) return last_;
        Embedding* e =
            pointerOwner_ ? pointerOwner_ : (embeddings_.empty() ? nullptr : embeddings_.front());
        if (!e || !e->native_->window) return last_;
        Embedding::Native& n = *e->native_;
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        if (XQueryPointer(n.display, n.window, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
            last_.cursor = toScreen(n, x, y);
            last_.held = heldFrom(mask);
            inputFresh_ = true;
        }
        return last_;
    }

    void showMessageBox(const char* caption, const char* text, unsigned) override {
        // Inside a host a box of our own would block its toolkit; the text must not be lost.
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    }
    std::optional<std::string> openFileDialog(const OpenFileRequest&) override {
        return std::nullopt;
    }

private:
    static Point toScreen(const Embedding::Native& n, int x, int y) {
        const Rect content = windowContentRect(n.topLevel);
        return Point{content.left + x, content.top + y};
    }

    void flushMove(Embedding::Native& n) {
        if (!n.movePending) return;
        n.movePending = false;
        postMouseMove(n.lastMove, n.lastMoveHeld);
    }

    void handle(Embedding* e, const XEvent& event) {
        Embedding::Native& n = *e->native_;
        if (event.xany.window != n.window || !n.topLevel) return;
        switch (event.type) {
            case Expose:
                if (event.xexpose.count == 0) {
                    n.exposed = true;
                    nativeWindowExposed(n.topLevel);
                }
                break;
            case EnterNotify: pointerOwner_ = e; break;
            case MotionNotify:
                pointerOwner_ = e;
                n.movePending = true;
                n.lastMove = toScreen(n, event.xmotion.x, event.xmotion.y);
                n.lastMoveHeld = heldFrom(event.xmotion.state);
                break;
            case ButtonPress:
            case ButtonRelease: {
                pointerOwner_ = e;
                flushMove(n);
                const XButtonEvent& b = event.xbutton;
                const Point at = toScreen(n, b.x, b.y);
                const bool down = event.type == ButtonPress;
                if (b.button == Button4 || b.button == Button5) {
                    if (down)
                        postMouseWheel(at, b.button == Button4 ? 120 : -120, heldFrom(b.state));
                    break;
                }
                const unsigned bit = buttonBit(b.button);
                if (!bit) break;
                const unsigned before = heldFrom(b.state);
                postMouseButton(at, bit, down, down ? (before | bit) : (before & ~bit));
                break;
            }
            case KeyPress:
            case KeyRelease: {
                XKeyEvent key = event.xkey;
                const KeySym plain = XLookupKeysym(&key, 0);
                const KeySym shifted = XLookupKeysym(&key, 1);
                if (const std::uint32_t vk = virtualKey(plain, shifted))
                    postKey(vk, event.type == KeyPress);
                break;
            }
            case DestroyNotify:
                // The host destroyed its parent first; ours went with it.
                if (event.xdestroywindow.window == n.window) {
                    n.window = 0;
                    n.mapped = false;
                }
                break;
            default: break;
        }
    }

    std::vector<Embedding*> embeddings_;
    Embedding* pointerOwner_ = nullptr;
    int wakeFd_ = -1;
    InputState last_;
    bool inputFresh_ = false;
};

namespace {

X11Backend* installedRouter() {
    Backend* backend = currentBackend();
    return backend && std::strcmp(backend->name(), "x11") == 0 ? static_cast<X11Backend*>(backend)
                                                               : nullptr;
}

}  // namespace

// ---- embeddings ---------------------------------------------------------------------------------

std::unique_ptr<Embedding> Embedding::create(unsigned long parentWindow, std::string* error) {
    auto fail = [error](const char* text) {
        if (error) *error = text;
        return nullptr;
    };
    if (!parentWindow) return fail("no parent window");
    if (currentBackend() && !installedRouter())
        return fail("another backend of the window system is in use");
    Display* display = XOpenDisplay(nullptr);
    if (!display) return fail("cannot connect to the X server (is DISPLAY set?)");
    std::unique_ptr<Embedding> e(new Embedding());
    e->native_ = std::make_unique<Native>();
    Native& n = *e->native_;
    n.display = display;
    n.parent = parentWindow;
    XWindowAttributes parent{};
    {
        ErrorTrap trap(display);
        const Status found = XGetWindowAttributes(display, parentWindow, &parent);
        if (!trap.passed() || !found) return fail("the parent is not a window of this X server");
    }
    n.visual = parent.visual;
    n.depth = parent.depth;
    if (!n.visual || n.visual->c_class != TrueColor || n.depth < 15)
        return fail("the parent window's visual is not a true-colour one");
    n.colormap = XCreateColormap(display, parentWindow, n.visual, AllocNone);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    n.shmOffered = XShmQueryVersion(display, &major, &minor, &pixmaps) == True;

    // A host's toolkit shares fontconfig with us and still needs it at exit.
    leaveFontconfigToTheProcess();
    X11Backend* router = installedRouter();
    if (!router) {
        installBackend(std::make_unique<X11Backend>());
        router = installedRouter();
    }
    e->slot_ = router->freeSlot();
    e->origin_ =
        Point{(e->slot_ % kRegionsPerRow) * kRegionSpan, (e->slot_ / kRegionsPerRow) * kRegionSpan};
    router->add(e.get());
    return e;
}

Embedding::Embedding() = default;

Embedding::~Embedding() {
    X11Backend* router = installedRouter();
    if (router) router->remove(this);
    native_.reset();
    if (router && router->empty()) installBackend(nullptr);
}

void Embedding::attach(WindowHandle topLevel) {
    native_->topLevel = topLevel;
    if (X11Backend* router = installedRouter()) router->windowChanged(topLevel);
}

unsigned long Embedding::nativeWindow() const { return native_->window; }

bool Embedding::sharedMemory() const { return native_->shmImage; }

}  // namespace platform::x11
