// The page around the program: it forwards the mouse and the keyboard, shows the frames the
// host hands over, keeps C: in IndexedDB, and moves pictures in and out.
(function () {
  'use strict';
  var W = 640, H = 480, CANVAS_W = 626, CANVAS_H = 421;
  var STORE = '/persist', DRIVE_C = STORE + '/c', PRINTER = STORE + '/printer';
  var params = new URLSearchParams(location.search);
  var script = params.get('script');
  var $ = function (id) { return document.getElementById(id); };
  var stage = $('stage'), screen = $('screen'), ctx = screen.getContext('2d');
  var running = false, syncing = false, syncAgain = false, failures = 0;

  function status(text) { $('status').textContent = text; }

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
  function pngOf(ptr, w, h, name) {
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4).slice();
    c.getContext('2d').putImageData(new ImageData(pixels, w, h), 0, 0);
    c.toBlob(function (blob) { download(blob, name); }, 'image/png');
  }

  Module.malerikPage = {
    present: function (ptr, x, y, w, h) {
      var frame = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, W * H * 4), W, H);
      ctx.putImageData(frame, 0, 0, x, y, w, h);
    },
    place: function (scale, left, top, ratio) {
      screen.style.width = (W * scale / ratio) + 'px';
      screen.style.height = (H * scale / ratio) + 'px';
      screen.style.left = (left / ratio) + 'px';
      screen.style.top = (top / ratio) + 'px';
    },
    // Also the sign that the program has its screen: it asks at the start.
    measure: function () {
      Module._malerik_layout(stage.clientWidth, stage.clientHeight, window.devicePixelRatio || 1);
      if (!window.malerikReady) window.malerikReadyAt = performance.now();
      window.malerikReady = true;
    },
    // What C: and the printer hold goes to IndexedDB; one store at a time.
    store: function () {
      if (script) return;
      if (syncing) { syncAgain = true; return; }
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        // A file saved or renamed while the store ran is stored by the next one.
        if (err && failures++ < 3) syncAgain = true;
        else if (err) status('C: kunne ikke gemmes i browseren: ' + err);
        else failures = 0;
        if (syncAgain) { syncAgain = false; setTimeout(Module.malerikPage.store, err ? 200 : 0); }
      });
    },
    ended: function (code) {
      running = false;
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
      Module.malerikPage.store();
      if (document.pointerLockElement) document.exitPointerLock();
      $('ended').style.display = 'flex';
      $('restart').focus();
    },
  };

  Module.malerikConsole = [];
  Module.print = function (line) { Module.malerikConsole.push(line); console.log(line); };
  Module.printErr = function (line) { Module.malerikConsole.push(line); console.warn(line); };
  // Filled in before the program starts (the runtime keeps this very array).
  Module.arguments = [];
  // (After the data files' own step, which the runtime may have listed already.)
  Module.preRun = [].concat(Module.preRun || [], function () {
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
    FS.mkdir(STORE);
    FS.mount(IDBFS, {}, STORE);
    addRunDependency('store');
    FS.syncfs(true, function (err) {
      if (err) status('Browserens lager kan ikke bruges; billederne gemmes kun til siden lukkes.');
      removeRunDependency('store');
    });
  });
  Module.onRuntimeInitialized = function () {
    running = true;
    if (!script) status('Klik i billedet for at bruge mus og tastatur.');
    stage.focus();
  };
  Module.onAbort = function (what) { status('Malerik stoppede: ' + what); };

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

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(function () {});
    stage.focus();
  }
  function screenshot() {
    var ptr = running ? call('malerik_picture_rgba', false, ['']) : 0;
    if (ptr) pngOf(ptr, W, H, 'malerik-' + new Date().toISOString().replace(/[-:]/g, '').slice(0, 15) + '.png');
  }

  stage.addEventListener('keydown', function (e) {
    if (!running) return;
    var r = call('malerik_key', false, [e.key, e.ctrlKey, e.altKey, e.shiftKey, e.metaKey]);
    if (r) e.preventDefault();
    if (r === 2) toggleFullscreen();
    if (r === 3) screenshot();
  });

  new ResizeObserver(function () { if (running) Module.malerikPage.measure(); }).observe(stage);
  $('fullscreen').onclick = toggleFullscreen;
  $('lock').onclick = function () { stage.requestPointerLock(); stage.focus(); };
  $('shot').onclick = screenshot;
  $('restart').onclick = function () { location.reload(); };

  // Pictures in: a .tgn as it is, a PNG decoded by the browser; both saved on C:.
  function exists(p) { try { FS.stat(p); return true; } catch (e) { return false; } }
  $('upload').onchange = function () {
    var files = Array.prototype.slice.call(this.files);
    this.value = '';
    files.forEach(function (file) {
      file.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        var png = bytes.length > 8 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4E && bytes[3] === 0x47;
        if (!png) {
          FS.writeFile('/upload.tgn', bytes);
          return call('malerik_import_picture', true, ['/upload.tgn', file.name]);
        }
        return createImageBitmap(file).then(function (image) {
          if (image.width > 4096 || image.height > 4096) return '!' + file.name + ' er for stort (højst 4096 x 4096)';
          var c = document.createElement('canvas');
          c.width = image.width;
          c.height = image.height;
          var g = c.getContext('2d');
          g.drawImage(image, 0, 0);
          var pixels = g.getImageData(0, 0, c.width, c.height).data;
          var ptr = Module._malloc(pixels.length);
          HEAPU8.set(pixels, ptr);
          var answer = call('malerik_import_image', true, [ptr, c.width, c.height, file.name]);
          Module._free(ptr);
          return answer;
        });
      }).then(function (answer) {
        if (answer.charAt(0) === '!') {
          status(file.name + ' kan ikke bruges: ' + answer.slice(1));
        } else {
          // (Another file system: a rename cannot move it.)
          FS.writeFile(DRIVE_C + '/' + answer, FS.readFile('/uploads/' + answer));
          FS.unlink('/uploads/' + answer);
          status(file.name + ' ligger nu på C: som ' + answer.replace(/\.tgn$/, '') + ' (hent det med (Hent))');
          Module.malerikPage.store();
          listFiles();
        }
      }).catch(function (e) { status(file.name + ' kan ikke læses: ' + e); });
    });
  };

  // Pictures and printed output out.
  function link(text, onclick) {
    var a = document.createElement('a');
    a.href = '#';
    a.textContent = text;
    a.onclick = function (e) { e.preventDefault(); onclick(); };
    return a;
  }
  function row(table, cells) {
    var tr = document.createElement('tr');
    cells.forEach(function (c) {
      var td = document.createElement('td');
      if (typeof c === 'string') td.textContent = c; else td.appendChild(c);
      tr.appendChild(td);
    });
    table.appendChild(tr);
  }
  function raw(path, name, type) {
    download(new Blob([FS.readFile(path)], { type: type }), name);
  }
  function listFiles() {
    var pictures = $('pictures'), printed = $('printed');
    pictures.textContent = '';
    printed.textContent = '';
    if (!exists(DRIVE_C)) return;
    FS.readdir(DRIVE_C).sort().forEach(function (n) {
      var p = DRIVE_C + '/' + n;
      if (!FS.isFile(FS.stat(p).mode) || !/\.tgn$/i.test(n)) return;
      var base = n.replace(/\.tgn$/i, '');
      row(pictures, [base,
        link('.tgn', function () { raw(p, n, 'application/octet-stream'); }),
        link('PNG', function () {
          var ptr = call('malerik_picture_rgba', false, [p]);
          if (ptr) pngOf(ptr, CANVAS_W, CANVAS_H, base + '.png');
          else status(call('malerik_message', true));
        })]);
    });
    if (!pictures.firstChild) row(pictures, ['(ingen endnu)']);
    FS.readdir(PRINTER).sort().forEach(function (n) {
      var p = PRINTER + '/' + n;
      if (!FS.isFile(FS.stat(p).mode)) return;
      var text = n === 'lpt1.txt' ? 'Alt sendt til printeren (' + FS.stat(p).size + ' bytes)' : n;
      row(printed, [text, link('hent', function () { raw(p, n, /\.png$/.test(n) ? 'image/png' : 'application/octet-stream'); })]);
    });
    if (!printed.firstChild) row(printed, ['(intet udskrevet endnu)']);
  }
  $('show-files').onclick = function () {
    var panel = $('files');
    var show = panel.style.display !== 'block';
    if (show && !script) listFiles();
    panel.style.display = show ? 'block' : 'none';
  };
})();
