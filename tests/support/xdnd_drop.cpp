/*
 * Plays the source side of an XDND drag on an X11 window. It takes the selection, announces the
 * files with enter and position messages, then answers events: an accepting status triggers the
 * drop, a selection request is served with the URI list, and a finished message ends the wait. The
 * selection must be owned before the drop, since the target fetches the list through it.
 */
#include "support/xdnd_drop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace korvel::test {

namespace {

void sendClient(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.display = d;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  // Xlib buffers requests; the flush sends the message now, before the caller goes on to wait or
  // sleep.
  XFlush(d);
}

std::string uriList(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths) {
    out += "file://";
    for (const unsigned char c : p) {
      if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
        out += static_cast<char>(c);
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
      }
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace

bool dropFilesOnWindow(const std::string& display, const std::string& windowId, const std::vector<std::string>& paths,
                       std::string& why, int timeoutMs) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) {
    why = "cannot open display " + display;
    return false;
  }
  // Base 0 takes the id in decimal or, with 0x in front, in hex.
  const Window target = static_cast<Window>(std::strtoul(windowId.c_str(), nullptr, 0));
  // Never mapped: it only owns the selection and receives the target's replies.
  const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom enter = XInternAtom(d, "XdndEnter", False), position = XInternAtom(d, "XdndPosition", False);
  const Atom status = XInternAtom(d, "XdndStatus", False), drop = XInternAtom(d, "XdndDrop", False);
  const Atom finished = XInternAtom(d, "XdndFinished", False), leave = XInternAtom(d, "XdndLeave", False);
  const Atom selection = XInternAtom(d, "XdndSelection", False);
  const Atom uriType = XInternAtom(d, "text/uri-list", False);
  const Atom copy = XInternAtom(d, "XdndActionCopy", False);
  XSetSelectionOwner(d, selection, source, CurrentTime);

  // The middle of the target, in root coordinates.
  XWindowAttributes attributes;
  XGetWindowAttributes(d, target, &attributes);
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(d, target, DefaultRootWindow(d), attributes.width / 2, attributes.height / 2, &rootX, &rootY,
                        &child);

  // The top byte of the second value is the protocol version, 5. Its low bit is clear, which says
  // the types offered are all in this message.
  sendClient(d, target, enter, static_cast<long>(source), 5L << 24, static_cast<long>(uriType), 0, 0);
  // The point is packed with x in the high 16 bits: 100, 50 is sent as 0x640032.
  sendClient(d, target, position, static_cast<long>(source), 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
             static_cast<long>(copy));

  const std::string list = uriList(paths);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool accepted = false, dropped = false, done = false;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    // XNextEvent blocks on an empty queue, so it is called only when an event is pending;
    // otherwise the deadline could be missed.
    while (!done && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ClientMessage && e.xclient.message_type == status) {
        // Bit 0 of the second value says whether the target would take the drop.
        accepted = (e.xclient.data.l[1] & 1) != 0;
        if (!accepted) {
          why = "the window does not accept the files";
          // A refusal ends the wait as well, which is why the result also depends on accepted.
          done = true;
        } else if (!dropped) {
          // A target may send several statuses; dropped keeps the drop to one.
          sendClient(d, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
          dropped = true;
        }
      } else if (e.type == SelectionRequest) {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        XEvent reply;
        std::memset(&reply, 0, sizeof reply);
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = d;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        // None tells the requestor that the conversion was refused, and stays for targets other
        // than the URI list.
        reply.xselection.property = None;
        if (r.target == uriType) {
          // The data is stored before the notify goes out, because the requestor reads the
          // property once it is notified.
          XChangeProperty(d, r.requestor, r.property, uriType, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
          reply.xselection.property = r.property;
        }
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
      } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
        done = true;
      }
    }
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!done) {
    why = accepted ? "the window took no files" : "the window gave no status";
    // On a timeout the target is told that the drag is over, so it does not keep waiting for this
    // source.
    sendClient(d, target, leave, static_cast<long>(source), 0, 0, 0, 0);
  }
  XDestroyWindow(d, source);
  XCloseDisplay(d);
  return done && accepted;
}

}  // namespace korvel::test
