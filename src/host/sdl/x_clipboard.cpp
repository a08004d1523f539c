#include "host/sdl/x_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

enum Command { kCopy, kPaste, kQuit };

// The largest picture taken from another program (a phone photo as PNG is some tens of MB;
// only its top-left part is decoded).
constexpr unsigned long kMaxPaste = 128ul << 20;
// How long another program may take to answer a paste (each step of it, and the whole of it,
// however it drips its pieces), and a clipboard manager to keep the picture at the end.
constexpr auto kAnswerTime = 3s;
constexpr auto kPasteTime = 10s;
constexpr auto kSaveTime = 2s;

// Errors on this connection (a requestor's window gone before its answer) are no reason to
// end the program, as Xlib's own handler would; those of other connections go on to theirs.
Display* gOurs = nullptr;
XErrorHandler gPrevious = nullptr;
int OnError(Display* d, XErrorEvent* e) {
  if (d == gOurs) return 0;
  return gPrevious ? gPrevious(d, e) : 0;
}

}  // namespace

struct XClipboard::Server {
  Display* dpy = nullptr;
  Window win = 0;
  int wakeFd = -1;
  int commands[2] = {-1, -1};
  std::thread thread;

  std::mutex lock;  // guards queue and answers
  std::deque<std::pair<int, std::vector<uint8_t>>> queue;
  std::deque<Answer> answers;

  Atom clipboard{}, targets{}, multiple{}, timestamp{}, png{}, incr{}, atomPair{}, manager{}, saveTargets{},
      pasteProperty{}, timeProperty{}, saveProperty{};

  // What we offer, since when.
  std::vector<uint8_t> offered;
  bool owning = false, wantTime = false;
  Time ownedSince = 0;
  size_t chunk = 65536;

  // Large answers going out a piece at a time.
  struct Outgoing {
    Window requestor;
    Atom property;
    size_t at;
    Clock::time_point since;
  };
  std::vector<Outgoing> outgoing;

  // A paste under way: the owner's targets asked for first, then the picture. Each paste
  // has a property of its own, so that an owner still sending to an earlier one (given up,
  // or left for a later paste) never mixes its pieces in.
  bool pasting = false, askedTargets = false, incoming = false;
  std::vector<uint8_t> received;
  Clock::time_point pasteUntil{}, pasteDeadline{};
  unsigned long pastes = 0;

  bool saving = false, quit = false;
  Clock::time_point saveUntil{};

  ~Server() {
    if (thread.joinable()) {
      Post(kQuit, {});
      thread.join();
    }
    for (int fd : commands) {
      if (fd >= 0) ::close(fd);
    }
    if (dpy) {
      XDestroyWindow(dpy, win);
      XCloseDisplay(dpy);
    }
  }

  bool Open() {
    dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    gOurs = dpy;
    gPrevious = XSetErrorHandler(OnError);
    win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, win, PropertyChangeMask);
    auto atom = [&](const char* name) { return XInternAtom(dpy, name, False); };
    clipboard = atom("CLIPBOARD");
    targets = atom("TARGETS");
    multiple = atom("MULTIPLE");
    timestamp = atom("TIMESTAMP");
    png = atom("image/png");
    incr = atom("INCR");
    atomPair = atom("ATOM_PAIR");
    manager = atom("CLIPBOARD_MANAGER");
    saveTargets = atom("SAVE_TARGETS");
    timeProperty = atom("MALERIK_TIME");
    saveProperty = atom("MALERIK_SAVE");
    // A request's data stays well inside the largest request the server takes.
    const long most = std::max(XExtendedMaxRequestSize(dpy), XMaxRequestSize(dpy)) * 4 - 1024;
    chunk = size_t(std::clamp<long>(most, 4096, 1 << 20));
    XFlush(dpy);
    if (::pipe2(commands, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    thread = std::thread([this] { Run(); });
    return true;
  }

  void Post(int command, std::vector<uint8_t> bytes) {
    {
      std::lock_guard<std::mutex> g(lock);
      queue.emplace_back(command, std::move(bytes));
    }
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(commands[1], &c, 1);
  }

  void Say(Answer a) {
    {
      std::lock_guard<std::mutex> g(lock);
      answers.push_back(std::move(a));
    }
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &c, 1);
  }
  void Fail(const char* message) { Say({Answer::Failed, {}, message}); }

  void Run() {
    while (!quit) {
      while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        Handle(e);
      }
      XFlush(dpy);
      if (quit) break;
      const auto now = Clock::now();
      if (pasting && (now >= pasteUntil || now >= pasteDeadline)) {
        Stop("udklipsholderen svarede ikke i tide");
      }
      if (saving && now >= saveUntil) break;
      // Pieces nobody took for a long while: the requestor is gone.
      std::erase_if(outgoing, [&](const Outgoing& o) { return now - o.since > 30s; });
      int wait = 1000;
      for (auto until :
           {pasting ? pasteUntil : Clock::time_point{}, saving ? saveUntil : Clock::time_point{}}) {
        if (until != Clock::time_point{}) {
          wait =
              std::min<int>(wait, int(std::chrono::ceil<std::chrono::milliseconds>(until - now).count()) + 1);
        }
      }
      pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {commands[0], POLLIN, 0}};
      if (::poll(fds, 2, std::max(wait, 1)) > 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (::read(commands[0], drain, sizeof drain) > 0) {
        }
        std::deque<std::pair<int, std::vector<uint8_t>>> now_;
        {
          std::lock_guard<std::mutex> g(lock);
          now_.swap(queue);
        }
        for (auto& [command, bytes] : now_) Do(command, std::move(bytes));
      }
    }
  }

  void Do(int command, std::vector<uint8_t> bytes) {
    if (command == kCopy) {
      // Owning a selection needs the server's time: a zero-length append tells it.
      offered = std::move(bytes);
      wantTime = true;
      XChangeProperty(dpy, win, timeProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
    } else if (command == kPaste) {
      // A paste asked for again is a new one: whatever the last is waiting for is given up.
      if (pasting) Abandon();
      if (XGetSelectionOwner(dpy, clipboard) == None) {
        Fail("udklipsholderen er tom");
        return;
      }
      char name[40];
      std::snprintf(name, sizeof name, "MALERIK_PASTE_%lu", ++pastes);
      pasteProperty = XInternAtom(dpy, name, False);
      XConvertSelection(dpy, clipboard, targets, pasteProperty, win, CurrentTime);
      pasting = askedTargets = true;
      received.clear();
      pasteUntil = Clock::now() + kAnswerTime;
      pasteDeadline = Clock::now() + kPasteTime;
    } else if (command == kQuit) {
      // What was copied outlives the program where a clipboard manager takes it.
      if (owning && XGetSelectionOwner(dpy, manager) != None) {
        XChangeProperty(dpy, win, saveProperty, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&png), 1);
        XConvertSelection(dpy, manager, saveTargets, saveProperty, win, ownedSince);
        saving = true;
        saveUntil = Clock::now() + kSaveTime;
      } else {
        quit = true;
      }
    }
    XFlush(dpy);
  }

  void Handle(const XEvent& e) {
    switch (e.type) {
      case PropertyNotify:
        // (Our own paste of a large picture we offer takes its pieces from our window.)
        if (e.xproperty.window == win) Ours(e.xproperty);
        MoreOut(e.xproperty);
        break;
      case SelectionRequest:
        Respond(e.xselectionrequest);
        break;
      case SelectionClear:
        if (e.xselectionclear.selection == clipboard) {
          owning = false;
          offered.clear();
          outgoing.clear();
        }
        break;
      case SelectionNotify:
        if (e.xselection.selection == manager) {
          quit = true;
        } else if (e.xselection.selection == clipboard && pasting && !incoming &&
                   e.xselection.target == (askedTargets ? targets : png) &&
                   (e.xselection.property == pasteProperty || e.xselection.property == None)) {
          First(e.xselection);
        }
        break;
      default:
        break;
    }
  }

  void Ours(const XPropertyEvent& p) {
    if (p.atom == timeProperty && p.state == PropertyNewValue && wantTime) {
      wantTime = false;
      XSetSelectionOwner(dpy, clipboard, win, p.time);
      owning = XGetSelectionOwner(dpy, clipboard) == win;
      if (owning) {
        ownedSince = p.time;
        Say({Answer::Copied, {}, {}});
      } else {
        offered.clear();
        Fail("udklipsholderen kunne ikke tages");
      }
    } else if (p.atom == pasteProperty && p.state == PropertyNewValue && pasting && incoming) {
      // A piece of a large picture; an empty one ends it.
      std::vector<uint8_t> piece;
      Atom type = None;
      if (!Read(pasteProperty, piece, type)) return Stop("billedet på udklipsholderen er for stort");
      if (piece.empty()) {
        pasting = incoming = false;
        Say({Answer::Pasted, std::move(received), {}});
        received.clear();
        return;
      }
      if (received.size() + piece.size() > kMaxPaste) return Stop("billedet på udklipsholderen er for stort");
      received.insert(received.end(), piece.begin(), piece.end());
      pasteUntil = Clock::now() + kAnswerTime;
    }
  }

  void Abandon() {
    pasting = askedTargets = incoming = false;
    received.clear();
    XDeleteProperty(dpy, win, pasteProperty);
  }

  void Stop(const char* message) {
    Abandon();
    Fail(message);
  }

  // The owner's answer to our paste.
  void First(const XSelectionEvent& s) {
    std::vector<uint8_t> bytes;
    Atom type = None;
    if (askedTargets) {
      // The picture is asked for where the owner has one, or where it cannot say.
      askedTargets = false;
      bool offers = s.property == None || !Read(pasteProperty, bytes, type) || type != XA_ATOM;
      for (size_t i = 0; !offers && i + sizeof(Atom) <= bytes.size(); i += sizeof(Atom)) {
        Atom a;
        std::memcpy(&a, bytes.data() + i, sizeof a);
        offers = a == png;
      }
      if (!offers) return Stop("der er intet billede på udklipsholderen");
      XConvertSelection(dpy, clipboard, png, pasteProperty, win, CurrentTime);
      pasteUntil = Clock::now() + kAnswerTime;
      return;
    }
    if (s.property == None) return Stop("der er intet billede på udklipsholderen");
    if (!Read(pasteProperty, bytes, type)) return Stop("billedet på udklipsholderen er for stort");
    if (type == incr) {
      // Deleting the property (Read did) asks for the first piece.
      incoming = true;
      pasteUntil = Clock::now() + kAnswerTime;
      return;
    }
    pasting = false;
    Say({Answer::Pasted, std::move(bytes), {}});
  }

  // A property of our window, taken and deleted; false when it is larger than we take.
  bool Read(Atom property, std::vector<uint8_t>& out, Atom& type) {
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, win, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success) {
      return false;
    }
    if (data) XFree(data);
    if (after > kMaxPaste) {
      XDeleteProperty(dpy, win, property);
      return false;
    }
    data = nullptr;
    if (XGetWindowProperty(dpy, win, property, 0, long((after + 3) / 4), True, AnyPropertyType, &type,
                           &format, &items, &after, &data) != Success) {
      return false;
    }
    // Xlib hands 32-bit items as longs; the pictures come 8 bits an item.
    const size_t size = format == 8 ? items : format == 16 ? items * sizeof(short) : items * sizeof(long);
    if (data) out.assign(data, data + size);
    if (data) XFree(data);
    return true;
  }

  // Another program (or our own paste) asks for what we offer.
  void Respond(const XSelectionRequestEvent& r) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = r.display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    // A request of an old client names no property: the target is the property then.
    const Atom property = r.property == None ? r.target : r.property;
    const bool ours = owning && r.selection == clipboard && r.owner == win &&
                      (r.time == CurrentTime || r.time >= ownedSince);
    reply.property = ours && Convert(r.requestor, r.target, property) ? property : None;
    XSendEvent(dpy, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
  }

  // Puts the target on the requestor's property; false when it is none we give.
  bool Convert(Window requestor, Atom target, Atom property) {
    if (target == targets) {
      const Atom list[] = {targets, multiple, timestamp, png};
      XChangeProperty(dpy, requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list), 4);
      return true;
    }
    if (target == timestamp) {
      const long t = long(ownedSince);
      XChangeProperty(dpy, requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&t), 1);
      return true;
    }
    if (target == png) {
      if (offered.size() <= chunk) {
        XChangeProperty(dpy, requestor, property, png, 8, PropModeReplace, offered.data(),
                        int(offered.size()));
        return true;
      }
      // Too large for one request: the size now, the pieces as the requestor takes them.
      if (requestor != win) XSelectInput(dpy, requestor, PropertyChangeMask);
      const long size = long(offered.size());
      XChangeProperty(dpy, requestor, property, incr, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
      outgoing.push_back({requestor, property, 0, Clock::now()});
      return true;
    }
    if (target == multiple) {
      // Pairs of target and property on the requestor's window; each refused one's
      // property becomes None.
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(dpy, requestor, property, 0, 1 << 16, False, atomPair, &type, &format, &items,
                             &after, &data) != Success ||
          type != atomPair || format != 32) {
        if (data) XFree(data);
        return false;
      }
      auto* pairs = reinterpret_cast<Atom*>(data);
      for (unsigned long i = 0; i + 1 < items; i += 2) {
        if (pairs[i] == multiple || !Convert(requestor, pairs[i], pairs[i + 1])) pairs[i + 1] = None;
      }
      XChangeProperty(dpy, requestor, property, atomPair, 32, PropModeReplace, data, int(items));
      XFree(data);
      return true;
    }
    return false;
  }

  // A requestor took a piece (deleted the property): the next, or an empty one at the end.
  void MoreOut(const XPropertyEvent& p) {
    if (p.state != PropertyDelete) return;
    for (auto it = outgoing.begin(); it != outgoing.end(); ++it) {
      if (it->requestor != p.window || it->property != p.atom) continue;
      const size_t n = std::min(chunk, offered.size() - std::min(it->at, offered.size()));
      XChangeProperty(dpy, it->requestor, it->property, png, 8, PropModeReplace,
                      n ? offered.data() + it->at : nullptr, int(n));
      it->at += n;
      it->since = Clock::now();
      if (n == 0) {
        if (it->requestor != win) XSelectInput(dpy, it->requestor, NoEventMask);
        outgoing.erase(it);
      }
      return;
    }
  }
};

XClipboard::XClipboard(int wakeFd) : wakeFd_(wakeFd) {}
XClipboard::~XClipboard() = default;

bool XClipboard::Start() {
  if (server_) return true;
  if (failed_) return false;
  auto s = std::make_unique<Server>();
  s->wakeFd = wakeFd_;
  if (!s->Open()) {
    failed_ = true;
    return false;
  }
  server_ = std::move(s);
  return true;
}

void XClipboard::Tell(int command, std::vector<uint8_t> png) {
  if (!Start()) {
    early_.push_back({Answer::Failed, {}, "udklipsholderen kan ikke nås: der er ingen X-skærm"});
    return;
  }
  server_->Post(command, std::move(png));
}

void XClipboard::Copy(std::vector<uint8_t> png) { Tell(kCopy, std::move(png)); }
void XClipboard::Paste() { Tell(kPaste); }

std::optional<XClipboard::Answer> XClipboard::Take() {
  if (!early_.empty()) {
    Answer a = std::move(early_.front());
    early_.erase(early_.begin());
    return a;
  }
  if (!server_) return std::nullopt;
  std::lock_guard<std::mutex> g(server_->lock);
  if (server_->answers.empty()) return std::nullopt;
  Answer a = std::move(server_->answers.front());
  server_->answers.pop_front();
  return a;
}
