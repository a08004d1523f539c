// The page's panels and files: "Genoptag" lists the sessions that can be brought back,
// "Filer" the pictures and printed output on C:, and uploads become pictures on C:.
// page.js hands over what it needs. (Run before the program's code, as page.js is.)
var MalerikFiles = function (page) {
  'use strict';
  var call = page.call, status = page.status, download = page.download, sizes = page.sizes, dirs = page.dirs;
  var $ = function (id) { return document.getElementById(id); };
  // A panel over the picture: Escape closes it, and the keys go back where they came from.
  function panel(id, button, fill) {
    var p = $(id), b = $(button);
    function close() {
      p.hidden = true;
      b.setAttribute('aria-expanded', 'false');
    }
    b.onclick = function () {
      var show = p.hidden;
      if (show) fill();
      p.hidden = !show;
      b.setAttribute('aria-expanded', String(show));
      if (show) p.focus();
    };
    p.addEventListener('keydown', function (e) {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      close();
      b.focus();
    });
  }

  // "Genoptag": every session whose drawing was not saved, the last changed first, with when
  // and a small picture of where it stood; the one chosen is resumed in this tab.
  function when(ms) {
    return ms ? new Date(ms).toLocaleString('da-DK', { dateStyle: 'medium', timeStyle: 'short' }) : 'ukendt';
  }
  function listSessions() {
    var table = $('session-list');
    table.textContent = '';
    var sessions = [];
    try { sessions = JSON.parse(call('malerik_sessions', true)); } catch (e) { sessions = []; }
    if (!sessions.length) row(table, ['(ingen)']);
    MalerikStorage.thumbs().then(function (thumbs) {
      sessions.forEach(function (s) {
        var img = document.createElement('img');
        img.alt = '';
        var thumb = thumbs['session-' + s.id + '.txt'];
        if (thumb) img.src = URL.createObjectURL(thumb);
        var b = link('Genoptag', 'Genoptag tegningen, der blev ændret ' + when(s.changed), function () {
          page.session('malerik-resume', s.id);
          location.reload();
        });
        row(table, [img, 'begyndt ' + when(s.started) + ', ændret ' + when(s.changed), b]);
      });
    });
  }
  panel('sessions', 'resume', listSessions);
  $('upload-button').onclick = function () { $('upload').click(); };

  // Pictures in, told apart by what they hold, not by their names: a PNG must decode, a
  // picture of Malerik's has its exact length. Both are saved on C:.
  function exists(p) { try { FS.stat(p); return true; } catch (e) { return false; } }
  function isPng(b) {
    return b.length > 8 && b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4E && b[3] === 0x47 && b[4] === 0x0D &&
      b[5] === 0x0A && b[6] === 0x1A && b[7] === 0x0A;
  }
  function refuse(name, why) { throw { refusal: name + ' kan ikke bruges: ' + why + '.' }; }
  function importFile(file) {
    return file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      if (!bytes.length) refuse(file.name, 'filen er tom');
      if (!isPng(bytes)) {
        if (bytes.length !== sizes.pictureBytes) {
          refuse(file.name, 'den er hverken et PNG-billede eller et billede fra Malerik (.tgn på 527.092 byte), men ' +
            bytes.length.toLocaleString('da-DK') + ' byte');
        }
        FS.writeFile('/upload.tgn', bytes);
        return call('malerik_import_picture', true, ['/upload.tgn', file.name]);
      }
      return createImageBitmap(new Blob([bytes], { type: 'image/png' })).catch(function () {
        refuse(file.name, 'PNG-billedet er beskadiget og kan ikke læses');
      }).then(function (image) {
        if (image.width > sizes.maxSide || image.height > sizes.maxSide) {
          refuse(file.name, 'billedet er ' + image.width + ' × ' + image.height + ' punkter; højst ' + sizes.maxSide + ' × ' + sizes.maxSide);
        }
        return page.callWithPixels(image, 'malerik_import_image', [file.name]);
      });
    }).then(function (answer) {
      if (answer.charAt(0) === '!') refuse(file.name, 'C: har allerede tusind billeder med det navn');
      var name = answer.slice(answer.lastIndexOf('/') + 1);
      // (Another file system: a rename cannot move it.)
      FS.writeFile(dirs.driveC + '/' + name, FS.readFile(answer));
      FS.unlink(answer);
      status(file.name + ' ligger nu på C: som ' + name.replace(/\.tgn$/, '') + ' (hent det med (Hent)).');
      page.store();
      listFiles();
    }).catch(function (e) {
      status(e && e.refusal ? e.refusal : file.name + ' kan ikke læses.');
    });
  }
  $('upload').onchange = function () {
    var files = Array.prototype.slice.call(this.files);
    this.value = '';
    if (!page.running()) return;
    files.reduce(function (p, f) { return p.then(function () { return importFile(f); }); }, Promise.resolve());
  };

  // Pictures and printed output out.
  function link(text, label, onclick) {
    var b = document.createElement('button');
    b.type = 'button';
    b.className = 'link';
    b.textContent = text;
    b.setAttribute('aria-label', label);
    b.onclick = onclick;
    return b;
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
    if (!exists(dirs.driveC)) return;
    FS.readdir(dirs.driveC).sort().forEach(function (n) {
      var p = dirs.driveC + '/' + n;
      if (!FS.isFile(FS.stat(p).mode) || !/\.tgn$/i.test(n)) return;
      var base = n.replace(/\.tgn$/i, '');
      row(pictures, [base,
        link('.tgn', 'Hent ' + base + ' som .tgn', function () { raw(p, n, 'application/octet-stream'); }),
        link('PNG', 'Hent ' + base + ' som PNG', function () {
          var ptr = call('malerik_picture_rgba', false, [p]);
          if (ptr) page.pngOf(ptr, sizes.canvasWidth, sizes.canvasHeight, base + '.png');
          else status(base + ' kan ikke læses.');
        })]);
    });
    if (!pictures.firstChild) row(pictures, ['(ingen endnu)']);
    FS.readdir(dirs.printer).sort().forEach(function (n) {
      var p = dirs.printer + '/' + n;
      if (!FS.isFile(FS.stat(p).mode)) return;
      var text = n === 'lpt1.txt' ? 'Alt sendt til printeren (' + FS.stat(p).size + ' byte)' : n;
      row(printed, [text, link('hent', 'Hent ' + text, function () {
        raw(p, n, /\.png$/.test(n) ? 'image/png' : 'application/octet-stream');
      })]);
    });
    if (!printed.firstChild) row(printed, ['(intet udskrevet endnu)']);
  }
  panel('files', 'show-files', function () { if (!page.script) listFiles(); });
  return { listFiles: listFiles };
};
