#!/usr/bin/python3
# A clipboard owner that misbehaves, for the window's paste: it offers a PNG, answers a
# request for it with INCR and then either drips a byte a second into the requestor's
# property ("drip"), or writes pieces there ten times a second whether or not they were
# taken, and goes on after it has lost the clipboard ("after"). Prints "owner" once it owns.
import select
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

mode = sys.argv[1]
d = display.Display()
w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
CLIPBOARD = d.intern_atom('CLIPBOARD')
TARGETS = d.intern_atom('TARGETS')
PNG = d.intern_atom('image/png')
INCR = d.intern_atom('INCR')
w.set_selection_owner(CLIPBOARD, X.CurrentTime)
d.flush()
print('owner', flush=True)
transfers = []  # [requestor, property, started]: started once the INCR was taken
last = 0.0
pause = 1.0 if mode == 'drip' else 0.1
while True:
    while d.pending_events():
        e = d.next_event()
        if e.type == X.PropertyNotify and e.state == X.PropertyDelete:
            for t in transfers:
                if t[0].id == e.window.id and t[1] == e.atom:
                    t[2] = True
            continue
        if e.type != X.SelectionRequest:
            continue
        prop = e.property if e.property != X.NONE else e.target
        ok = True
        if e.target == TARGETS:
            e.requestor.change_property(prop, Xatom.ATOM, 32, [TARGETS, PNG])
        elif e.target == PNG:
            e.requestor.change_attributes(event_mask=X.PropertyChangeMask)
            e.requestor.change_property(prop, INCR, 32, [1 << 20])
            transfers.append([e.requestor, prop, False])
        else:
            ok = False
        reply = event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                      target=e.target, property=prop if ok else X.NONE)
        e.requestor.send_event(reply)
        d.flush()
    now = time.time()
    if transfers and now - last >= pause:
        last = now
        for requestor, prop, started in transfers:
            if started:
                requestor.change_property(prop, PNG, 8, b'\x89' if mode == 'drip' else b'x' * 100)
        d.flush()
    select.select([d.fileno()], [], [], 0.05)
