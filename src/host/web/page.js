// The page around the program: it forwards the mouse, the pen, touch and the keyboard, shows
// the frames the host hands over, keeps C: in the browser (storage.js), moves pictures in and
// out, asks before a drawing not saved is left; files.js lists what can be resumed and C:.
(function () {
  'use strict';
  var MAX_SIDE = 4096;
  // What the program knows (the screen, the Canvas, where its folders are, what malerik_key
  // answers), asked of it once its code is there: set before the program runs.
  var W, H, CANVAS_W, CANVAS_H, PICTURE_BYTES, STORE, DRIVE_C, PRINTER, JOURNALS, KEY;
  var sizes = { maxSide: MAX_SIDE }, dirs = {};  // the same, for share.js and files.js
  function learnFacts() {
    var f = JSON.parse(UTF8ToString(Module._malerik_page_facts()));
    W = f.screenWidth; H = f.screenHeight; CANVAS_W = f.canvasWidth; CANVAS_H = f.canvasHeight;
    PICTURE_BYTES = f.pictureBytes; STORE = f.store; DRIVE_C = f.driveC; PRINTER = f.printer;
    JOURNALS = f.journals; KEY = f.key;
    sizes.canvasWidth = CANVAS_W;
    sizes.canvasHeight = CANVAS_H;
    dirs.journals = JOURNALS;
    dirs.driveC = DRIVE_C;
    dirs.printer = PRINTER;
    sizes.pictureBytes = PICTURE_BYTES;
  }
  var params = new URLSearchParams(location.search);
  var script = params.get('script');
  var $ = function (id) { return document.getElementById(id); };
  var stage = $('stage'), screen = $('screen'), ctx = screen.getContext('2d');
  var running = false, storing = null, storeAgain = false;
  // Why the last store of C: failed (0 it did not; 1 the browser's room for the site is full;
  // 2 anything else): a save asks, and is done only when stored.
  var storeFailure = 0;

  function status(text) {
    $('status').textContent = text;
    $('status').title = text;
  }
  // The browser's storage, where the browser may refuse even to be asked (site data blocked).
  function session(key, value) {
    try {
      if (value === undefined) return sessionStorage.getItem(key);
      if (value === null) sessionStorage.removeItem(key);
      else sessionStorage.setItem(key, value);
    } catch (e) {
      // (Nothing kept for the next start: it starts as a new one.)
    }
    return null;
  }
  function enable(on) {
    document.querySelectorAll('[data-needs-program]').forEach(function (b) {
      b.disabled = !on || (b.dataset.needsHistory !== undefined && !b.dataset.can);
    });
  }

  // Calls the program's side directly: ccall takes a call made while the program sleeps in
  // a poll for one that sleeps itself, and answers with a promise.
  function call(name, returnsString, args) {
    var owned = [];
    var cArgs = (args || []).map(function (a) {
      if (typeof a !== 'string') return +a;
      var n = lengthBytesUTF8(a) + 1, p = Module._malloc(n);
      stringToUTF8(a, p, n);
      owned.push(p);
      return p;
    });
    try {
      var r = Module['_' + name].apply(null, cArgs);
      return returnsString ? UTF8ToString(r) : r;
    } finally {
      owned.forEach(function (p) { Module._free(p); });
    }
  }

  function download(blob, name) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  }

  // RGBA pixels at ptr, made a PNG by the browser.
  function blobOf(ptr, w, h) {
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4).slice();
    c.getContext('2d').putImageData(new ImageData(pixels, w, h), 0, 0);
    return new Promise(function (resolve) { c.toBlob(resolve, 'image/png'); });
  }
  function pngOf(ptr, w, h, name) {
    blobOf(ptr, w, h).then(function (blob) { download(blob, name); });
  }
  function stamp() { return new Date().toISOString().replace(/[-:]/g, '').slice(0, 15); }

  // C: and the printer's files go to the browser; one store at a time, and one more when
  // something changed meanwhile. The promise ends when what was there at the call is stored.
  function store() {
    if (script) return Promise.resolve();
    if (storing) {
      storeAgain = true;
      return storing.then(store);
    }
    storing = MalerikStorage.store(FS, STORE).then(function () {
      storeFailure = 0;
    }, function (e) {
      storeFailure = e && e.name === 'QuotaExceededError' ? 1 : 2;
      status(storeFailure === 1
        ? 'Browseren har ikke mere plads til siden, så billedet blev ikke gemt. Slet gamle billeder i browseren, eller hent billedet under "Filer".'
        : 'Browseren kunne ikke gemme billedet. Gem igen, eller hent billedet under "Filer".');
    }).then(function () {
      storing = null;
      if (storeAgain) {
        storeAgain = false;
        return store();
      }
      return null;
    });
    return storing;
  }

  Module.malerikPage = {
    present: function (ptr, x, y, w, h) {
      var frame = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, W * H * 4), W, H);
      ctx.putImageData(frame, 0, 0, x, y, w, h);
      thumbDue = true;
    },
    place: function (left, top, width, height) {
      screen.style.left = left + 'px';
      screen.style.top = top + 'px';
      screen.style.width = width + 'px';
      screen.style.height = height + 'px';
    },
    // Also the sign that the program has its screen: it asks at the start.
    measure: function () {
      Module._malerik_layout(stage.clientWidth, stage.clientHeight, window.devicePixelRatio || 1);
      if (!window.malerikReady) {
        window.malerikReadyAt = performance.now();
        started();
      }
      window.malerikReady = true;
    },
    store: function () { store(); },
    storeFailure: function () { return storeFailure; },
    notice: function (ptr) { status(UTF8ToString(ptr)); },
    // Whether there is anything to undo or redo: the buttons are greyed when not.
    history: function (canUndo, canRedo) {
      $('undo').dataset.can = canUndo ? '1' : '';
      $('redo').dataset.can = canRedo ? '1' : '';
      enable(running);
    },
    ended: function (code) {
      running = false;
      enable(false);
      if (script) {
        var files = {};
        FS.readdir('/work').forEach(function (n) {
          var p = '/work/' + n;
          if (FS.isFile(FS.stat(p).mode)) {
            var bytes = FS.readFile(p), text = '';
            for (var i = 0; i < bytes.length; i += 0x8000) {
              text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            }
            files[n] = btoa(text);
          }
        });
        window.malerikResult = { status: code, files: files, console: Module.malerikConsole };
        status('Færdig: ' + code);
        return;
      }
      store();
      storeJournals();
      if (document.pointerLockElement) document.exitPointerLock();
      $('ended').style.display = 'flex';
      $('restart').disabled = false;
      $('restart').focus();
    },
  };

  // The program runs: the buttons work, the session's journal is this tab's, and "Genoptag"
  // is offered when an earlier session can be brought back.
  function started() {
    if (script) return;
    enable(true);
    var journal = call('malerik_journal_name', true);
    journalName = journal;
    MalerikStorage.hold(journal);
    $('resume').hidden = !call('malerik_can_resume', false);
    if (!MalerikStorage.available) {
      status('Denne browser gemmer ikke billeder her: de findes kun, til siden lukkes. Hent dem under "Filer".');
    } else if (!journal) {
      status('Sessionen kan ikke bringes tilbage her (ingen journal): gem tegningen med (Gem).');
    } else {
      status('Klik i billedet for at bruge mus og tastatur.');
    }
    setInterval(storeJournals, 2000);
  }
  // The journals as they grow, and a small picture of this session's screen beside its
  // journal for "Genoptag" (when the screen changed since the last).
  var journalName = '', thumbDue = false;
  function storeJournals() {
    if (script || !JOURNALS || !MalerikStorage.available) return;
    MalerikStorage.storeJournals(FS, JOURNALS).catch(function () {});
    if (!journalName || !thumbDue) return;
    thumbDue = false;
    var c = document.createElement('canvas');
    c.width = 160;
    c.height = 120;
    c.getContext('2d').drawImage(screen, 0, 0, 160, 120);
    c.toBlob(function (blob) { if (blob) MalerikStorage.storeThumb(journalName, blob).catch(function () {}); }, 'image/png');
  }
  document.addEventListener('visibilitychange', function () { if (document.hidden) storeJournals(); });
  window.addEventListener('pagehide', storeJournals);

  Module.malerikConsole = [];
  Module.print = function (line) { Module.malerikConsole.push(line); console.log(line); };
  Module.printErr = function (line) { Module.malerikConsole.push(line); console.warn(line); };
  // Filled in before the program starts (the runtime keeps this very array).
  Module.arguments = [];
  // (After the data files' own step, which the runtime may have listed already.)
  Module.preRun = [].concat(Module.preRun || [], function () {
    learnFacts();
    if (script) {
      addRunDependency('script');
      // Only a script of the page's own site: a link cannot make the page fetch and run one
      // from elsewhere.
      var from = new URL(script, location.href);
      if (from.origin !== location.origin) {
        status('Scriptet skal ligge på samme sted som siden: ' + script);
        return;
      }
      fetch(from.href).then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.arrayBuffer();
      }).then(function (buffer) {
        FS.writeFile('/script.txt', new Uint8Array(buffer));
        Module.arguments.push('--script', '/script.txt');
        removeRunDependency('script');
      }).catch(function (e) {
        status('Scriptet ' + script + ' kan ikke hentes: ' + e);
      });
      return;
    }
    // C: in the page's memory, stored in the browser when the program flushes a file (a save
    // waits until it is stored) and when it prints.
    var persist = Object.assign({}, MEMFS, {
      syncfs: function (mount, populate, callback) {
        store().then(function () { callback(null); });
      },
    });
    FS.mkdir(STORE);
    FS.mount(persist, {}, STORE);
    FS.mkdirTree(DRIVE_C);
    FS.mkdirTree(PRINTER);
    var resume = session('malerik-resume');
    if (resume) {
      session('malerik-resume', null);
      Module.arguments.push(/^[A-Za-z0-9._-]+$/.test(resume) ? '--resume=' + resume : '--resume');
    }
    addRunDependency('store');
    MalerikStorage.load(FS, STORE, JOURNALS).catch(function () {}).then(function () {
      removeRunDependency('store');
    });
  });
  Module.onRuntimeInitialized = function () {
    running = true;
    stage.focus();
  };
  Module.onAbort = function (what) {
    running = false;
    enable(false);
    console.warn('Malerik stopped: ' + what);
    if (!window.malerikReady && window.malerikLoadFailed) {
      window.malerikLoadFailed('programmet kunne ikke startes i denne browser.');
      return;
    }
    status('Malerik stoppede uventet. Genindlæs siden; det gemte ligger i browseren.');
  };
  MalerikStorage.onOtherTab(function () {
    if (STORE) MalerikStorage.refresh(FS, STORE).catch(function () {});
  });

  // The mouse: places in the stage, or distances while the pointer is held.
  function at(e) {
    if (!running) return;
    if (document.pointerLockElement === stage) {
      Module._malerik_pointer_by(e.movementX || 0, e.movementY || 0);
    } else {
      var r = stage.getBoundingClientRect();
      Module._malerik_pointer_at(e.clientX - r.left, e.clientY - r.top);
    }
  }
  var buttons = { 0: 0, 2: 1, 1: 2 };
  stage.addEventListener('mousemove', at);
  stage.addEventListener('mousedown', function (e) {
    stage.focus();
    if (!running || !(e.button in buttons)) return;
    e.preventDefault();
    at(e);
    Module._malerik_button(1, buttons[e.button]);
  });
  window.addEventListener('mouseup', function (e) {
    if (!running || !(e.button in buttons)) return;
    Module._malerik_button(0, buttons[e.button]);
  });
  stage.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // A pen or a finger: its contact is the left button, its movement the mouse's. The first
  // contact is the pointer. A second finger soon after the first makes it two: the first
  // lets go, and when both lift again, what the first drew is undone; for a tap (neither
  // moved much, both soon lifted), one step more, as Ctrl+Z. (The mouse goes as above.)
  var TWO_WITHIN = 300, TAP_WITHIN = 500, TAP_MOVES = 16;
  var contact = null, two = null;
  stage.addEventListener('pointerdown', function (e) {
    if (e.pointerType === 'mouse') return;
    e.preventDefault();
    stage.focus();
    if (!running) return;
    var now = performance.now();
    if (two && two.second === null && e.pointerType === 'touch' && e.pointerId !== two.first &&
        now - two.at < TWO_WITHIN) {
      two.second = e.pointerId;
      two.at2 = now;
      two.places[e.pointerId] = [e.clientX, e.clientY];
      stage.setPointerCapture(e.pointerId);
      Module._malerik_button(0, 0);
      return;
    }
    if (contact !== null) return;
    contact = e.pointerId;
    two = e.pointerType === 'touch' ? { first: e.pointerId, second: null, at: now, moved: false, down: 1,
      steps: Module._malerik_undo_steps(), places: {} } : null;
    if (two) two.places[e.pointerId] = [e.clientX, e.clientY];
    stage.setPointerCapture(e.pointerId);
    at(e);
    Module._malerik_button(1, 0);
  });
  stage.addEventListener('pointermove', function (e) {
    if (e.pointerType === 'mouse') return;
    if (two && two.second !== null) {
      var p = two.places[e.pointerId];
      if (p && Math.hypot(e.clientX - p[0], e.clientY - p[1]) > TAP_MOVES) two.moved = true;
      return;
    }
    if (contact === e.pointerId || (contact === null && e.pointerType === 'pen')) at(e);
  });
  function lift(e) {
    if (e.pointerType === 'mouse') return;
    if (two && two.second !== null && (e.pointerId === two.first || e.pointerId === two.second)) {
      if (e.pointerId === two.first) contact = null;
      two.places[e.pointerId] = null;
      if (two.places[two.first] || two.places[two.second]) return;  // one still down
      var tap = !two.moved && performance.now() - two.at2 < TAP_WITHIN;
      if (running) Module._malerik_undo_tap(two.steps, tap ? 1 : 0);
      two = null;
      return;
    }
    if (contact !== e.pointerId) return;
    contact = null;
    two = null;
    if (running) Module._malerik_button(0, 0);
  }
  stage.addEventListener('pointerup', lift);
  stage.addEventListener('pointercancel', lift);
  // No gesture of the browser's over the picture: no scrolling, zooming or swiping back.
  stage.addEventListener('touchstart', function (e) { e.preventDefault(); }, { passive: false });
  stage.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(function () {});
    stage.focus();
  }
  // Calls the program with an image's RGBA pixels, its width and height, then args.
  function callWithPixels(image, name, args) {
    var c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    var g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    var pixels = g.getImageData(0, 0, c.width, c.height).data;
    var ptr = Module._malloc(pixels.length);
    HEAPU8.set(pixels, ptr);
    var answer = call(name, true, [ptr, c.width, c.height].concat(args));
    Module._free(ptr);
    return answer;
  }
  function screenshot() {
    var ptr = running ? call('malerik_picture_rgba', false, ['']) : 0;
    if (ptr) pngOf(ptr, W, H, 'malerik-' + stamp() + '.png');
  }

  var share = MalerikShare({
    call: call, callWithPixels: callWithPixels, status: status, blobOf: blobOf, download: download, stamp: stamp,
    running: function () { return running; },
    sizes: sizes,
    dirs: dirs,
  });

  // The keyboard's own pointer, on keys the program is not given: Alt and the arrows move it
  // a screen pixel (with Shift, sixteen), Alt+K presses the left button while K is held,
  // Alt+L presses it or lets it go.
  var STEPS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  var keyHeld = false, keyLocked = false;
  function pointerKey(e) {
    if (!e.altKey || e.ctrlKey || e.metaKey) return false;
    var step = STEPS[e.key];
    if (step) {
      var n = e.shiftKey ? 16 : 1;
      Module._malerik_pointer_step(step[0] * n, step[1] * n);
      return true;
    }
    if (e.code === 'KeyK') {
      if (!e.repeat && !keyHeld && !keyLocked) {
        keyHeld = true;
        Module._malerik_button(1, 0);
      }
      return true;
    }
    if (e.code === 'KeyL') {
      if (!e.repeat) {
        keyLocked = !keyLocked;
        Module._malerik_button(keyLocked ? 1 : 0, 0);
      }
      return true;
    }
    return false;
  }
  stage.addEventListener('blur', function () {
    if (keyHeld && running) Module._malerik_button(0, 0);
    keyHeld = false;
  });
  stage.addEventListener('keyup', function (e) {
    if (e.code === 'KeyK' && keyHeld) {
      keyHeld = false;
      if (running) Module._malerik_button(0, 0);
    }
  });
  stage.addEventListener('keydown', function (e) {
    // The way out of the picture to the buttons: the picture takes Tab and Escape itself.
    if (e.ctrlKey && e.key === 'F6') {
      e.preventDefault();
      $('fullscreen').focus();
      return;
    }
    if (!running) return;
    if (pointerKey(e)) {
      e.preventDefault();
      return;
    }
    var r = call('malerik_key', false, [e.key, e.ctrlKey, e.altKey, e.shiftKey, e.metaKey]);
    if (r !== KEY.ignored) e.preventDefault();
    if (r === KEY.fullscreen) toggleFullscreen();
    if (r === KEY.screenshot) screenshot();
    if (r === KEY.copy) share.copy();
    if (r === KEY.paste) share.paste();
  });

  function portrait() {
    var upright = window.matchMedia('(orientation: portrait) and (pointer: coarse)').matches;
    $('turn').hidden = !upright;
  }
  new ResizeObserver(function () {
    portrait();
    if (running) Module.malerikPage.measure();
  }).observe(stage);
  portrait();
  $('fullscreen').onclick = toggleFullscreen;
  $('lock').onclick = function () { stage.requestPointerLock(); stage.focus(); };
  $('shot').onclick = screenshot;
  $('copy').onclick = share.copy;
  $('paste').onclick = share.paste;
  $('timelapse').onclick = share.timelapse;
  $('restart').onclick = function () { location.reload(); };
  $('undo').onclick = function () { if (running) Module._malerik_undo(0); };
  $('redo').onclick = function () { if (running) Module._malerik_undo(1); };

  // Leaving the page with a drawing not saved since the start or the last save asks first.
  window.addEventListener('beforeunload', function (e) {
    if (!running || script || !call('malerik_unsaved', false)) return;
    e.preventDefault();
    e.returnValue = '';
  });

  var files = MalerikFiles({
    call: call, callWithPixels: callWithPixels, status: status, download: download, pngOf: pngOf, store: store,
    session: session, script: !!script,
    running: function () { return running; },
    sizes: sizes,
    dirs: dirs,
  });
})();
